#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace tovran {

class ButtonBusyIndicator;
class CitizenAdvisorySection;
class CitizenCard;
class CitizenCurrentWeatherCard;
class CitizenDailyForecastSection;
class CitizenHomeController;
class CitizenOfficialPagesSection;
class CitizenWeatherGreetingHeader;
class NotCurrentStrip;
class StateView;
class ToneLabel;

// The citizen's Dashboard: greeting, the weather now, advisories, the
// official pages and the daily forecast, all from the shared forecast state.
// The refresh button and F5 refresh it.
class CitizenForecastPage : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, error, forecast, empty };
    using Clock = std::function<QDateTime()>;

    explicit CitizenForecastPage(CitizenHomeController *controller, QWidget *parent = nullptr);

    // Loading placeholders only before a first forecast; a failure shows only
    // while nothing is held, so a failed refresh leaves the forecast up (and
    // the strip above it says since when).
    static View viewFor(bool loading, bool hasForecast, bool hasError);

    void setClock(Clock clock);
    View view() const { return view_; }

    CitizenWeatherGreetingHeader *greetingHeader() const { return greeting_; }
    CitizenCurrentWeatherCard *weatherCard() const { return weatherCard_; }
    CitizenAdvisorySection *advisorySection() const { return advisories_; }
    CitizenOfficialPagesSection *officialPagesSection() const { return officialPages_; }
    CitizenDailyForecastSection *dailySection() const { return daily_; }
    StateView *errorView() const { return errorView_; }
    // Over a forecast held from before whose refresh failed.
    NotCurrentStrip *notCurrentStrip() const { return notCurrent_; }
    QPushButton *refreshButton() const { return refresh_; }
    QScrollArea *scrollArea() const { return scroll_; }
    QString sourceNoteText() const;

    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    QPointer<CitizenHomeController> controller_;
    Clock clock_;
    View view_ = View::empty;
    QScrollArea *scroll_;
    CitizenWeatherGreetingHeader *greeting_;
    QPushButton *refresh_;
    ButtonBusyIndicator *refreshBusy_;
    NotCurrentStrip *notCurrent_;
    QWidget *loading_;
    CitizenCard *errorCard_;
    StateView *errorView_;
    QWidget *blocks_;
    CitizenCurrentWeatherCard *weatherCard_;
    CitizenAdvisorySection *advisories_;
    CitizenOfficialPagesSection *officialPages_;
    CitizenDailyForecastSection *daily_;
    QLabel *noteIcon_;
    QString noteIconName_ = QStringLiteral("info");
    ToneLabel *noteText_;
};

} // namespace tovran
