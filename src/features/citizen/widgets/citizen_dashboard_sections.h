#pragma once

#include "features/citizen/models/citizen_advisory_model.h"
#include "features/citizen/models/citizen_forecast_model.h"
#include "features/citizen/models/citizen_weather_texts.h"
#include "shared/widgets/tone_widgets.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace tovran {

class CitizenCard;
class ElidedLabel;
class SideScrollRow;

// A fully rounded pill of an icon and one line of text, cut with an ellipsis
// at its widest.
class CitizenPill : public QWidget {
    Q_OBJECT
public:
    CitizenPill(Tone fill, Tone foreground, int maxWidth, QWidget *parent = nullptr);
    void setContent(const QString &icon, const QString &text);
    void setTones(Tone fill, Tone foreground);
    QString text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone fill_;
    Tone foreground_;
    int maxWidth_;
    QString icon_;
    QString text_;
};

// The greeting: headline, message and metric on the left, the weather's tile
// on the right.
class CitizenWeatherGreetingHeader : public QWidget {
    Q_OBJECT
public:
    explicit CitizenWeatherGreetingHeader(QWidget *parent = nullptr);
    void setGreeting(const CitizenWeatherGreeting &greeting);
    // A control laid beside the tile, such as the refresh button.
    void addTrailing(QWidget *widget);

    QString headline() const;
    QString message() const;
    // Empty when the greeting has no metric.
    QString metricText() const;
    QString iconName() const;

private:
    ElidedLabel *headline_;
    ElidedLabel *message_;
    CitizenPill *metric_;
    class GreetingTile *tile_;
    QHBoxLayout *row_;
    CitizenWeatherGreeting greeting_;
};

// The city's weather now on a blue card.
class CitizenCurrentWeatherCard : public QWidget {
    Q_OBJECT
public:
    explicit CitizenCurrentWeatherCard(QWidget *parent = nullptr);
    void setForecast(const CitizenForecastModel &forecast);

    QString temperatureText() const;
    QString feelsLikeText() const;
    QString conditionText() const;
    // "Humidity", "Rain", "Wind" and "Clouds" with their values.
    QStringList metricTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    QLabel *place_;
    CitizenPill *condition_;
    QLabel *temperature_;
    QLabel *feelsLike_;
    QList<QLabel *> metricValues_;
    QList<QString> metricLabels_;
};

// "Alerts & Advisories" and a card per advisory.
class CitizenAdvisorySection : public QWidget {
    Q_OBJECT
public:
    explicit CitizenAdvisorySection(QWidget *parent = nullptr);
    void setAdvisories(const QList<CitizenAdvisoryModel> &advisories);
    // The titles of the cards shown, in order.
    QStringList titles() const;

private:
    QVBoxLayout *cards_;
    QList<QWidget *> shown_;
    QStringList titles_;
};

// The office's and the city government's public pages, opened in the browser.
class CitizenOfficialPagesSection : public QWidget {
    Q_OBJECT
public:
    explicit CitizenOfficialPagesSection(QWidget *parent = nullptr);
    QPushButton *tovranButton() const { return tovran_; }
    QPushButton *cityGovernmentButton() const { return cityGovernment_; }

private:
    void openLink(const QUrl &url);
    QPushButton *tovran_;
    QPushButton *cityGovernment_;
};

// "7-Day Forecast": a card per daily entry in a row that scrolls sideways.
class CitizenDailyForecastSection : public QWidget {
    Q_OBJECT
public:
    explicit CitizenDailyForecastSection(QWidget *parent = nullptr);
    void setDays(const QList<CitizenDailyForecast> &days);
    int cardCount() const { return int(cards_.size()); }
    // The first two lines of each card ("Today", "Jun 12").
    QStringList cardHeadings() const;

    SideScrollRow *strip() const { return strip_; }
    // The control the cards follow in the Tab order.
    void setTabPredecessor(QWidget *control);

private:
    void placeCardsInTabOrder();

    QHBoxLayout *row_;
    SideScrollRow *strip_;
    QPointer<QWidget> tabPredecessor_;
    QList<QWidget *> cards_;
    QStringList headings_;
};

// The provider's logo and what the data is for.
QWidget *citizenFullAttribution();

} // namespace tovran
