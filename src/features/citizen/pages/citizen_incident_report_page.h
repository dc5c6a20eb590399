#pragma once

#include <QWidget>

class QPushButton;

namespace tovran {

// The Report tab until citizens have a backend of their own to report to:
// it says so and sends nothing.
class CitizenIncidentReportPage : public QWidget {
    Q_OBJECT
public:
    explicit CitizenIncidentReportPage(QWidget *parent = nullptr);
    QPushButton *comingSoonButton() const { return button_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *button_;
};

} // namespace tovran
