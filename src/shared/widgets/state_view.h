#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tovran {

class BusySpinner;
class ToneLabel;
struct AppUiTheme;

// The one loading, empty, failed and refused view of every page and card: an
// icon (or a spinner while loading), a title, a line of text and an optional
// action such as "Try again". Texts are shown as plain text, so a server
// message can never turn into markup.
class StateView : public QWidget {
    Q_OBJECT
public:
    enum class Kind { loading, empty, failed, refused };

    explicit StateView(QWidget *parent = nullptr);

    // `actionText` empty hides the action button.
    void setState(Kind kind, const QString &title, const QString &text = QString(), const QString &actionText = QString(),
              const QString &icon = QString());
    void showLoading(const QString &title);
    // "Try again" as the action.
    void showFailed(const QString &title, const QString &message);
    // The icon's colour in place of the kind's own (e.g. a refusal shown in the danger colour).
    void setIconTone(std::function<QColor(const AppUiTheme &)> tone);

    Kind kind() const { return kind_; }
    QString title() const;
    QString text() const;
    QPushButton *actionButton() const { return action_; }

signals:
    void actionTriggered();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyIcon();

    Kind kind_ = Kind::empty;
    QLabel *icon_;
    BusySpinner *spinner_;
    ToneLabel *title_;
    ToneLabel *text_;
    QPushButton *action_;
    QString iconName_;
    std::function<QColor(const AppUiTheme &)> iconTone_;
};

} // namespace tovran
