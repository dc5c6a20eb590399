#include "shared/widgets/plain_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace tovran {

PlainLabel::PlainLabel(QWidget *parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

PlainLabel::PlainLabel(const QString &text, QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
}

namespace {

// The last tip written as markup here, so that one already escaped is never
// escaped twice.
QString &lastEscapedToolTip() {
    static QString text;
    return text;
}

// The item view whose viewport this is, if any: item views take their tooltips
// from the model or the delegate, not from the widget's own toolTip().
QAbstractItemView *viewOfViewport(QObject *object) {
    auto *view = qobject_cast<QAbstractItemView *>(object->parent());
    return view && view->viewport() == object ? view : nullptr;
}

class PlainToolTipFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
        auto *widget = static_cast<QWidget *>(watched);
        const auto *help = static_cast<QHelpEvent *>(event);
        if (QAbstractItemView *view = viewOfViewport(watched); view && !inItemView_)
            return showItemTip(view, widget, event, help);
        const QString text = widget->toolTip();
        // An empty tooltip, or one Qt would show as plain text anyway, takes the usual way.
        if (text.isEmpty() || !Qt::mightBeRichText(text)) return false;
        showPlainToolTip(help->globalPos(), text, widget, QRect(), widget->toolTipDuration());
        return true;
    }

private:
    // The view answers first, through its delegate, exactly as it would
    // without us; whatever tip that leaves on screen is then shown again as
    // the characters it holds. Nothing is painted in between, so the markup
    // never reaches the screen.
    bool showItemTip(QAbstractItemView *view, QWidget *viewport, QEvent *event, const QHelpEvent *help) {
        inItemView_ = true;
        QCoreApplication::sendEvent(viewport, event);
        inItemView_ = false;
        // That delivery already went on to the parents where the view declined it.
        event->accept();
        if (!QToolTip::isVisible()) return true;
        const QString text = QToolTip::text();
        // A tip we already escaped stays as it is, or it would be escaped twice.
        if (text.isEmpty() || text == lastEscapedToolTip() || !Qt::mightBeRichText(text)) return true;
        const QModelIndex index = view->indexAt(help->pos());
        const QRect item = index.isValid() ? view->visualRect(index) : QRect();
        const QRect area = item.isValid() ? QRect(viewport->mapTo(view, item.topLeft()), item.size()) : QRect();
        showPlainToolTip(help->globalPos(), text, view, area, -1);
        return true;
    }

    bool inItemView_ = false;
};

class KeyboardFocusToolTip : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::FocusIn: {
            // Only the user moving focus asks for the text. A window that
            // becomes active again hands focus back to this control too, and
            // the text would then cover whatever the user came back to see.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool fromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                      reason == Qt::ShortcutFocusReason;
            awaitingTabRelease_ = fromKeyboard && reason != Qt::ShortcutFocusReason;
            if (fromKeyboard) show(widget);
            break;
        }
        case QEvent::KeyRelease: {
            // Every tooltip closes on a key's release, so the release of the
            // Tab that brought focus here would take the text away at once.
            // Any other Tab release (one left over from switching windows)
            // is not a focus move and shows nothing.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && awaitingTabRelease_ && widget->hasFocus()) {
                awaitingTabRelease_ = false;
                show(widget);
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            awaitingTabRelease_ = false;
            QToolTip::hideText();
            break;
        default: break;
        }
        return false;
    }

private:
    static void show(QWidget *widget) {
        const QString text = widget->toolTip();
        if (text.isEmpty() || !widget->isVisible()) return;
        showPlainToolTip(widget->mapToGlobal(QPoint(0, widget->height())), text, widget, widget->rect(), 8000);
    }

    bool awaitingTabRelease_ = false;
};

} // namespace

void showToolTipOnKeyboardFocus(QWidget *widget) {
    if (!widget || widget->property("tovranFocusToolTip").toBool()) return;
    widget->setProperty("tovranFocusToolTip", true);
    widget->installEventFilter(new KeyboardFocusToolTip(widget));
}

void showPlainToolTip(const QPoint &globalPos, const QString &text, QWidget *widget, const QRect &area,
                      int msecDisplayTime) {
    // A tip Qt would show as plain text anyway keeps its usual look.
    if (text.isEmpty() || !Qt::mightBeRichText(text)) {
        QToolTip::showText(globalPos, text, widget, area, msecDisplayTime);
        return;
    }
    // Escaped inside a paragraph, line breaks kept, so the tip renders the
    // characters themselves.
    lastEscapedToolTip() = Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
    QToolTip::showText(globalPos, lastEscapedToolTip(), widget, area, msecDisplayTime);
}

void showPlainToolTipAbove(QWidget *anchor, const QString &text, int gap) {
    if (!anchor) return;
    const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
    showPlainToolTip(topLeft, text, anchor, anchor->rect());
    // Qt's tip label, found by what it shows: it may still be fading in.
    const QString shown = Qt::mightBeRichText(text) ? lastEscapedToolTip() : text;
    QLabel *tip = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *label = qobject_cast<QLabel *>(top);
        if (label && top->inherits("QTipLabel") && label->text() == shown) tip = label;
    }
    if (!tip) return;
    const QScreen *screen = QGuiApplication::screenAt(topLeft);
    if (!screen) screen = anchor->screen();
    QPoint at(topLeft.x(), topLeft.y() - gap - tip->height());
    if (screen) {
        const QRect room = screen->geometry();
        if (at.y() < room.top()) at.setY(topLeft.y() + anchor->height() + gap);
        at.setX(qMax(room.left(), qMin(at.x(), room.right() + 1 - tip->width())));
    }
    tip->move(at);
}

void installPlainToolTips() {
    auto *application = qApp;
    if (!application || application->property("tovranPlainToolTips").toBool()) return;
    application->setProperty("tovranPlainToolTips", true);
    application->installEventFilter(new PlainToolTipFilter(application));
}

} // namespace tovran
