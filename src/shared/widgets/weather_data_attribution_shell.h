#pragma once

#include <QPointer>
#include <QWidget>

namespace tovran {

class WeatherDataAttribution;

// A page above a footer strip that keeps the provider's credit in view.
class WeatherDataAttributionShell : public QWidget {
    Q_OBJECT

public:
    explicit WeatherDataAttributionShell(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    QWidget *footer() const { return footer_; }
    WeatherDataAttribution *attribution() const { return attribution_; }

private:
    QPointer<QWidget> child_;
    QWidget *footer_;
    WeatherDataAttribution *attribution_;
};

} // namespace tovran
