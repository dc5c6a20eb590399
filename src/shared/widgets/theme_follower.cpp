#include "shared/widgets/theme_follower.h"

#include "shared/theme/app_ui_theme.h"

#include <QEvent>
#include <QWidget>

namespace tovran {

namespace {

class ThemeFollower : public QObject {
public:
    ThemeFollower(QWidget *widget, std::function<void(const AppUiTheme &)> apply)
        : QObject(widget), apply_(std::move(apply)) {
        widget->installEventFilter(this);
        follow(widget);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::ParentChange:
        case QEvent::Show: follow(static_cast<QWidget *>(watched)); break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void follow(QWidget *widget) {
        // Reading the theme may polish the widget, which comes back here.
        if (following_) return;
        following_ = true;
        const AppUiTheme ui = AppUiTheme::of(widget);
        // The colours that tell one theme from another; a style sheet set by
        // `apply` comes back here as a style change and stops at this check.
        const QString key = QStringLiteral("%1 %2 %3 %4")
                                .arg(ui.isDark)
                                .arg(ui.primary.rgba())
                                .arg(ui.panel.rgba())
                                .arg(ui.text.rgba());
        if (key != applied_) {
            applied_ = key;
            apply_(ui);
        }
        following_ = false;
    }

    std::function<void(const AppUiTheme &)> apply_;
    QString applied_;
    bool following_ = false;
};

} // namespace

void followTheme(QWidget *widget, std::function<void(const AppUiTheme &)> apply) {
    if (widget && apply) new ThemeFollower(widget, std::move(apply));
}

} // namespace tovran
