#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace tovran {

class ApplicationBrandingController;
class AuthController;
class OperationsCenterMainDataHub;

// What a console page may be given when it is built.
struct AdminDashboardPageContext {
    AuthController *auth = nullptr;
    // The run's branding; the account settings page edits it.
    ApplicationBrandingController *branding = nullptr;
    // The account-icon dialog; the profile page offers it as its icon action.
    std::function<void()> chooseAccountIcon;
    // The main window's operations center data; it outlives the page so that
    // detached displays stay fed whatever page is shown.
    OperationsCenterMainDataHub *operationsCenterData = nullptr;
};

// Builds a new page for an index whose content is a page. The caller owns it;
// deleting it disposes the controllers, timers and services it created.
QWidget *buildAdminDashboardPage(int index, const AdminDashboardPageContext &context);

using AdminDashboardPageBuilder = std::function<QWidget *(int index, const AdminDashboardPageContext &context)>;

// A page that is not part of this build yet, marked as such.
class AdminPendingPage : public QWidget {
    Q_OBJECT
public:
    AdminPendingPage(int index, const QString &arrivesWith, QWidget *parent = nullptr);
    int index() const { return index_; }
    QString message() const { return message_; }

private:
    int index_;
    QString message_;
};

// The card of a module that is reserved but not offered yet.
class AdminComingSoonModule : public QWidget {
    Q_OBJECT
public:
    AdminComingSoonModule(const QString &description, const QString &icon, const QString &title,
                          QWidget *parent = nullptr);
};

// One centred line of text filling the page area (refusals, unknown indexes).
class AdminCentredMessage : public QWidget {
    Q_OBJECT
public:
    explicit AdminCentredMessage(const QString &text, QWidget *parent = nullptr);
    QString text() const { return text_; }

private:
    QString text_;
};

} // namespace tovran
