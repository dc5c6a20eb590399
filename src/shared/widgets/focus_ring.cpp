#include "shared/widgets/focus_ring.h"

#include "shared/theme/app_ui_theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tovran {

namespace {

constexpr int ringGap = 3;
QPointer<FocusRing> installed;

bool showsOwnFocus(const QWidget *widget) {
    if (widget->property("ownFocusIndicator").toBool()) return true;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
        qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)) {
        return true;
    }
    // An editable drop-down gives its focus to its line edit.
    return qobject_cast<const QComboBox *>(widget) != nullptr;
}

const char *const shadowMarginsProperty = "focusRingShadowMargins";

bool fromPointer(Qt::FocusReason reason) {
    return reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

// Drawn over the focused control's siblings, in its parent, and blind to the mouse.
class FocusRingOverlay : public QWidget {
public:
    explicit FocusRingOverlay(QWidget *parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("focusRing"));
    }

    // Where the control lies under the ring, in this widget's coordinates.
    void setControl(const QRect &control) { control_ = control; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppUiTheme &theme = AppUiTheme::of(parentWidget());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.primary, 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        // Pulled in over the control by a tight parent, the ring lies on the
        // control itself, and on a filled button in the fill's own colour: a
        // line of the panel's colour inside it keeps it seen there. Over the
        // gap around a control the line would only add a stray outline.
        painter.setClipRect(control_);
        painter.setPen(QPen(theme.panel, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 5, 5);
    }

private:
    QRect control_;
};

void FocusRing::install() {
    if (installed || !qApp) return;
    installed = new FocusRing(qApp);
    qApp->installEventFilter(installed);
}

bool FocusRing::isInstalled() { return !installed.isNull(); }

QWidget *FocusRing::ringedWidget() {
    if (!installed || !installed->overlay_ || !installed->overlay_->isVisible()) return nullptr;
    return installed->target_;
}

void FocusRing::setShadowMargins(QWidget *control, const QMargins &shadow) {
    if (control) control->setProperty(shadowMarginsProperty, QVariant::fromValue(shadow));
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !widget->hasFocus()) break;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Coming back to a window keeps what the control showed before.
        if (reason == Qt::ActiveWindowFocusReason && widget == target_) {
            follow();
            break;
        }
        if (fromPointer(reason) || showsOwnFocus(widget) || widget->isWindow()) {
            detach();
        } else {
            attach(widget);
        }
        break;
    }
    case QEvent::FocusOut:
        if (watched == target_ && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason &&
            overlay_) {
            overlay_->hide();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
        if (watched == target_) follow();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRing::attach(QWidget *widget) {
    target_ = widget;
    QWidget *parent = widget->parentWidget();
    if (!parent) return detach();
    if (!overlay_) {
        overlay_ = new FocusRingOverlay(parent);
    } else if (overlay_->parentWidget() != parent) {
        overlay_->setParent(parent);
    }
    follow();
}

void FocusRing::detach() {
    target_ = nullptr;
    if (overlay_) overlay_->hide();
}

void FocusRing::follow() {
    if (!overlay_) return;
    if (!target_ || !target_->isVisible() || !target_->hasFocus() || overlay_->parentWidget() != target_->parentWidget()) {
        overlay_->hide();
        return;
    }
    // Kept inside the parent: a control flush with its parent's edges (a list's
    // entries, a panel's first row) would otherwise show only the ring's bottom,
    // which reads as an underline rather than as focus.
    const QRect body = target_->geometry().marginsRemoved(target_->property(shadowMarginsProperty).value<QMargins>());
    const QRect ring = body.adjusted(-ringGap, -ringGap, ringGap, ringGap);
    const QRect shown = ring.intersected(overlay_->parentWidget()->rect());
    overlay_->setGeometry(shown);
    overlay_->setControl(body.translated(-shown.topLeft()));
    overlay_->raise();
    overlay_->show();
    overlay_->update();
}

} // namespace tovran
