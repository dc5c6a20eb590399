#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QLabel>
#include <QWidget>

#include <functional>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

namespace tovran {

class ApplicationBrandingController;
class OperationsCenterWindowController;

// The office's mark: the custom logo when the branding has a usable one and
// it loads, else a thunderstorm icon.
class OperationsCenterBrandMark : public QWidget {
    Q_OBJECT
public:
    explicit OperationsCenterBrandMark(QWidget *parent = nullptr);
    ~OperationsCenterBrandMark() override;

    // Loads `logoUrl` when it differs from the one shown; an empty address
    // means no logo.
    void setLogo(const QString &logoUrl, const QString &label);
    bool showsLogo() const { return !logo_.isNull(); }

signals:
    void logoSettled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QNetworkAccessManager *network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QString url_;
    QPixmap logo_;
};

// A window button of the title bar: white icon, a hover colour that fades in.
class OperationsCenterWindowButton : public QAbstractButton {
    Q_OBJECT
public:
    OperationsCenterWindowButton(const QString &label, const QString &icon, bool isClose, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString icon_;
    bool isClose_;
    qreal hover_ = 0;
    QVariantAnimation hoverAnimation_;
};

// The main window's own title bar in operations mode, always dark: the brand,
// "Zavadav Oderovaviz Evevod", a warning when the window controller holds a
// failure, and Minimize and Close.
class OperationsCenterTitleBar : public QWidget {
    Q_OBJECT
public:
    OperationsCenterTitleBar(ApplicationBrandingController *brandingController,
                             OperationsCenterWindowController *windowController,
                             std::function<void()> onCloseRequested, QWidget *parent = nullptr);

    QString shortName() const;
    OperationsCenterBrandMark *brandMark() const { return brandMark_; }
    QWidget *warningIcon() const { return warning_; }
    QAbstractButton *minimizeButton() const { return minimize_; }
    QAbstractButton *closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    QPointer<ApplicationBrandingController> branding_;
    QPointer<OperationsCenterWindowController> window_;
    std::function<void()> onCloseRequested_;
    OperationsCenterBrandMark *brandMark_;
    QWidget *identity_;
    QLabel *warning_;
    QAbstractButton *minimize_;
    QAbstractButton *close_;
};

} // namespace tovran
