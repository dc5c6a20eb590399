#pragma once

#include "shared/widgets/kept_picture.h"

#include <QDateTime>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tovran {

// The hour drop-down's label of 0 to 23 on the 12-hour clock: 0 and 12 read "12".
QString timelineHourLabel(int hour);
// "Mar 5, 2026"
QString timelineDateLabel(const QDate &date);
// The bar's drag offset, kept within reach: -260…260 across, -120…40 down.
QPoint clampTimelineOffset(const QPoint &offset);

// The time bar at the bottom of the map: play or pause, date, hour and minute
// of the shown moment, LIVE (lit green while live updates succeed) or HIST,
// and a handle to drag the bar aside.
class MapTimelineControl : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit MapTimelineControl(Clock clock, QWidget *parent = nullptr);

    // `updatesFailing`: the live network could not be refreshed, so the LIVE
    // pill is not lit.
    void setState(bool isLive, bool isPlaying, const QDateTime &timelineTime, bool updatesFailing = false);
    // Narrow pages: the bar keeps every control within about 280 pixels; the
    // date button shows its symbol alone (the date in its tooltip), and the
    // bar cannot be dragged.
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }

    QToolButton *playButton() const { return play_; }
    QPushButton *dateButton() const { return date_; }
    QComboBox *hourChoice() const { return hour_; }
    QComboBox *minuteChoice() const { return minute_; }
    QLabel *periodLabel() const { return period_; }
    QPushButton *liveButton() const { return live_; }
    QWidget *dragHandle() const { return handle_; }

    std::function<void()> onPlayPause;
    std::function<void()> onLive;
    std::function<void(const QDate &)> onDate;
    std::function<void(int)> onHour;
    std::function<void(int)> onMinute;
    std::function<void(const QPoint &)> onDrag;
    std::function<void()> onCentre;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void pickDate();
    void offerOnlyThePast(const QDateTime &timelineTime);
    // The date button's and the live pill's content for the form and state.
    void showDateAndLive();

    // What the bar's buttons and labels were last set to show.
    struct Look {
        bool isLive = false;
        bool isLit = false;
        bool isPlaying = false;
        QDate date;
        int hour = -1;
        bool operator==(const Look &) const = default;
    };

    Clock clock_;
    QDateTime time_;
    QToolButton *play_;
    QPushButton *date_;
    QComboBox *hour_;
    QComboBox *minute_;
    QLabel *period_;
    QPushButton *live_;
    QWidget *handle_;
    QPoint dragFrom_;
    bool dragging_ = false;
    bool compact_ = false;
    std::optional<Look> look_;
    // What the drop-downs' choosable entries were last worked out for.
    struct Offer {
        QDate date;
        int hour = -1;
        QByteArray zone;
        QDateTime latest;
        bool operator==(const Offer &) const = default;
    };
    std::optional<Offer> offered_;
    KeptPicture card_;
};

} // namespace tovran
