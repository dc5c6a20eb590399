#pragma once

#include "shared/widgets/kept_picture.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QToolButton;

namespace tovran {

class FacebookPostControlButton;

// A 36-high chip over the map holding a symbol, a text and a small switch;
// a click anywhere on it (or Space) flips the switch.
class MapSwitchChip : public QAbstractButton {
    Q_OBJECT
public:
    // `accent`: a fixed symbol colour; none follows the switch (primary when
    // on, muted when off) and colours the outline too.
    MapSwitchChip(const QString &icon, const QString &text, std::optional<QColor> accent, qreal switchScale,
                  QWidget *parent = nullptr);

    // Tooltips for the two states; empty keeps none.
    void setToolTips(const QString &whenOn, const QString &whenOff);
    void setOn(bool on);
    QSize sizeHint() const override;

    std::function<void(bool)> onSwitched;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    QString icon_;
    QString text_;
    std::optional<QColor> accent_;
    qreal switchScale_;
    QString tipOn_;
    QString tipOff_;
    KeptPicture picture_;
};

// "Barangay: <name>" or "Select Barangay" with a city symbol; with a choice it
// is filled and carries a small clear symbol. Pressing it elsewhere asks for
// the picker.
class BarangaySelectorControlButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BarangaySelectorControlButton(QWidget *parent = nullptr);

    void setChosen(const std::optional<QString> &chosen);
    QString label() const;
    bool hasSelection() const;
    QToolButton *clearButton() const { return clear_; }
    QSize sizeHint() const override;

    std::function<void()> onPressed;
    std::function<void()> onClear;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void restyle();

    std::optional<QString> chosen_;
    QToolButton *clear_;
    KeptPicture picture_;
};

// The raised bar at the map's top left: station count, basemap, city focus,
// barangay button, labels switch and the advisory button, wrapping onto
// further rows when narrow.
class MapFloatingControls : public QWidget {
    Q_OBJECT
public:
    explicit MapFloatingControls(QWidget *parent = nullptr);

    struct State {
        QString basemap;
        bool cityFocus = false;
        bool showBarangayLabels = false;
        std::optional<QString> selectedBarangay;
        int stationCount = 0;
        bool operator==(const State &) const = default;
    };
    void setState(const State &state);

    // The height the bar needs at a width (its items wrap).
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    // The width the bar takes when it may be at most `limit` wide: its
    // widest row once the items wrap.
    int preferredWidth(int limit) const;

    QComboBox *basemapChoice() const { return basemap_; }
    MapSwitchChip *cityFocusChip() const { return cityFocus_; }
    MapSwitchChip *labelsChip() const { return labels_; }
    BarangaySelectorControlButton *barangayButton() const { return barangay_; }
    FacebookPostControlButton *advisoryButton() const { return advisory_; }
    QString stationCountText() const;

    std::function<void(const QString &)> onBasemapChosen;
    std::function<void(bool)> onCityFocusSwitched;
    std::function<void(bool)> onLabelsSwitched;
    std::function<void()> onBarangayPressed;
    std::function<void()> onClearBarangay;
    std::function<void()> onAdvisoryPressed;

    static const QStringList basemapNames;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class InfoChip;
    InfoChip *count_;
    QComboBox *basemap_;
    MapSwitchChip *cityFocus_;
    BarangaySelectorControlButton *barangay_;
    MapSwitchChip *labels_;
    FacebookPostControlButton *advisory_;
    std::optional<State> state_;
    KeptPicture card_;
};

} // namespace tovran
