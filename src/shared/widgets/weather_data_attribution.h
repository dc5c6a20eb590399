#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

class QLabel;

namespace tovran {

// The credit of the observation provider: "Data provided by" and the
// provider's logo (or its name when the logo cannot be loaded), in one row
// only as wide as its content.
class WeatherDataAttribution : public QWidget {
    Q_OBJECT

public:
    static const QString providerName;
    static QString defaultLogoPath();

    // A horizontally centred alignment centres the row; anything else keeps it
    // at the start.
    explicit WeatherDataAttribution(Qt::Alignment textAlignment = Qt::AlignLeft, QMargins padding = {},
                                    QWidget *parent = nullptr, const QString &logoPath = defaultLogoPath());

    bool showsLogo() const;
    QLabel *textLabel() const { return text_; }
    // The logo, or the provider's name in its place.
    QLabel *providerLabel() const { return provider_; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyTheme();

    QLabel *text_;
    QLabel *provider_;
    bool showsLogo_ = false;
};

} // namespace tovran
