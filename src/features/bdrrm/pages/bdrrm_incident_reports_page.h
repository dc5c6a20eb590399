#pragma once

#include <QPointer>
#include <QWidget>

namespace tovran {

class AuthController;
class BdrrmPageHeader;

// Where the barangay's incident work will live; it sends no request yet.
class BdrrmIncidentReportsPage : public QWidget {
    Q_OBJECT
public:
    explicit BdrrmIncidentReportsPage(QWidget *parent = nullptr);

    BdrrmPageHeader *header() const { return header_; }

protected:
    bool event(QEvent *event) override;

private:
    void render();

    QPointer<AuthController> auth_;
    BdrrmPageHeader *header_;
};

} // namespace tovran
