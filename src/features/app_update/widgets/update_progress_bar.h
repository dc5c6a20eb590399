#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

#include <optional>

namespace tovran {

// A thin linear progress bar in the theme's primary colour. Without a known
// fraction it runs indeterminately: a segment sweeps across the track for as
// long as the bar is visible.
class UpdateProgressBar : public QProgressBar {
    Q_OBJECT
public:
    static constexpr int steps = 1000;
    static constexpr int sweepMs = 1800;

    explicit UpdateProgressBar(QWidget *parent = nullptr);

    // Absent runs the bar indeterminately; a fraction is kept between 0 and 1.
    void setFraction(std::optional<double> fraction);
    bool isIndeterminate() const { return minimum() == maximum(); }
    bool isSweeping() const { return sweep_.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateSweep();

    QTimer sweep_;
    QElapsedTimer clock_;
};

} // namespace tovran
