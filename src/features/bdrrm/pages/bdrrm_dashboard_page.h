#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace tovran {

class AuthController;
class BdrrmPageHeader;
class BdrrmSectionCard;

// The responder's start page: the barangay the account is scoped to and the
// ways into the other pages.
class BdrrmDashboardPage : public QWidget {
    Q_OBJECT
public:
    BdrrmDashboardPage(std::function<void()> openMonitoring, std::function<void()> openAlerts,
                       std::function<void()> openIncidentReports, QWidget *parent = nullptr);

    // Three columns from 900 px, two from 600 px, else one.
    static int columnsFor(int width);
    int columns() const { return columns_; }
    BdrrmPageHeader *header() const { return header_; }
    BdrrmSectionCard *scopeCard() const { return scope_; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void arrangeCards(int width);

    QPointer<AuthController> auth_;
    BdrrmPageHeader *header_;
    BdrrmSectionCard *scope_;
    QWidget *cardArea_;
    QGridLayout *cardGrid_;
    QList<QWidget *> cards_;
    int columns_ = 0;
};

} // namespace tovran
