#include "shared/widgets/focus_keeper.h"

#include "shared/widgets/focus_ring.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWidget>

namespace tovran {

namespace {
QPointer<FocusKeeper> installedKeeper;
const char *const chromeProperty = "windowChrome";
const char *const failureActionProperty = "failureAction";

bool inChrome(const QWidget *widget) {
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (at->property(chromeProperty).toBool()) return true;
        if (at->isWindow()) break;
    }
    return false;
}

// A control of the window's content that Tab could reach now.
bool takesFocus(const QWidget *widget, const QWidget *window) {
    return widget && widget != window && widget->window() == window && widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && !inChrome(widget);
}

QString textOf(const QWidget *widget) {
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) return button->text();
    return widget->accessibleName();
}

// Marked whether or not a keeper is installed yet.
QList<QPointer<QWidget>> &pageAreaList() {
    static QList<QPointer<QWidget>> areas;
    return areas;
}

// The window's page area on screen, if it has one.
QWidget *pageAreaOf(const QWidget *window) {
    for (const QPointer<QWidget> &area : std::as_const(pageAreaList()))
        if (area && area->window() == window && area->isVisible()) return area;
    return nullptr;
}

// The window's controls in their Tab order.
QList<QWidget *> tabOrder(QWidget *window) {
    QList<QWidget *> order;
    for (QWidget *at = window->nextInFocusChain(); at && at != window; at = at->nextInFocusChain()) order << at;
    return order;
}
} // namespace

void FocusKeeper::install() {
    if (installedKeeper || !qApp) return;
    installedKeeper = new FocusKeeper(qApp);
    qApp->installEventFilter(installedKeeper);
}

void FocusKeeper::markWindowChrome(QWidget *widget) {
    if (widget) widget->setProperty(chromeProperty, true);
}

void FocusKeeper::markFailureAction(QWidget *button) {
    if (button) button->setProperty(failureActionProperty, true);
}

void FocusKeeper::markPageArea(QWidget *area) {
    if (!area) return;
    pageAreaList().removeAll(nullptr);
    pageAreaList().append(area);
}

bool FocusKeeper::eventFilter(QObject *watched, QEvent *event) {
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget) return false;
    switch (event->type()) {
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Cleared from where it went, the focus is on nothing: as on the window.
        if (return_ && widget == return_->landed && !QApplication::focusWidget() &&
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            return_->landed = return_->window;
        // Qt marks the control disabled before it moves the focus away, so a
        // disabled control losing the focus lost it to being disabled.
        if (widget->isEnabled() || widget->isWindow() || reason == Qt::ActiveWindowFocusReason ||
            reason == Qt::PopupFocusReason)
            break;
        // A form busy as a whole disables its controls one by one, and the
        // focus runs through them: the first is the one the user used.
        if (parking_) break;
        left_ = widget;
        ringed_ = FocusRing::ringedWidget() == widget;
        parking_ = true;
        // Qt scrolls to the control it hands the focus to only after this.
        keepScrollPlaces(widget);
        // After Qt has finished handing the focus on.
        QMetaObject::invokeMethod(this, &FocusKeeper::park, Qt::QueuedConnection);
        break;
    }
    case QEvent::FocusIn:
        // The user went elsewhere: nothing to give back.
        if (!parking_ && left_ && widget != left_ && widget != left_->window()) left_.clear();
        // Moved on from where the focus went when its control did; not by Qt
        // handing it on its own to what holds no control (the page a stack
        // shows in place of the one that held it).
        if (return_ && widget != return_->landed) {
            const bool handedOn = !userInput_ && !redirecting_ && widget->window() == return_->window &&
                                  static_cast<QFocusEvent *>(event)->reason() == Qt::OtherFocusReason &&
                                  !(widget->focusPolicy() & Qt::TabFocus);
            if (handedOn) return_->landed = widget;
            else return_.reset();
        }
        // Handed elsewhere before the widget or anyone else saw it: the
        // title-bar button never shows a ring it does not hold.
        if (!widget->isWindow() && focusIn(widget, static_cast<QFocusEvent *>(event)->reason())) return true;
        break;
    case QEvent::KeyPress: {
        // The user goes on from where the focus is now.
        return_.reset();
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) noteUserInput();
        break;
    }
    case QEvent::MouseButtonPress: return_.reset(); break;
    case QEvent::Show:
        if (return_ && !widget->isWindow()) offerReturn(widget);
        if (!widget->isWindow()) lookAtRest(widget);
        break;
    case QEvent::EnabledChange: {
        if (widget->isEnabled() && !widget->isWindow()) lookAtRest(widget);
        // While parking, the queued step sees the control enabled again.
        if (widget != left_ || !widget->isEnabled() || parking_) break;
        QWidget *window = widget->window();
        QWidget *focused = QApplication::focusWidget();
        const bool stillResting = (focused == window || (!focused && window->isActiveWindow()));
        left_.clear();
        if (stillResting && widget->isVisible())
            widget->setFocus(ringed_ ? Qt::TabFocusReason : Qt::MouseFocusReason);
        break;
    }
    default: break;
    }
    return false;
}

void FocusKeeper::keepScrollPlaces(QWidget *widget) {
    places_.clear();
    for (QWidget *up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up))
            places_.append({area, area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()});
    }
}

void FocusKeeper::restoreScrollPlaces() {
    for (const ScrollPlace &place : std::as_const(places_)) {
        if (!place.area) continue;
        place.area->horizontalScrollBar()->setValue(place.horizontal);
        place.area->verticalScrollBar()->setValue(place.vertical);
    }
    places_.clear();
}

void FocusKeeper::park() {
    parking_ = false;
    restoreScrollPlaces();
    if (!left_ || left_->isEnabled()) {
        // Enabled again before the focus could rest: straight back to it.
        if (left_ && left_->isVisible() && left_->window()->isActiveWindow())
            left_->setFocus(ringed_ ? Qt::TabFocusReason : Qt::MouseFocusReason);
        left_.clear();
        return;
    }
    QWidget *window = left_->window();
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused->window() != window) {
        left_.clear();
        return;
    }
    window->setFocus(Qt::OtherFocusReason);
}

} // namespace tovran

namespace tovran {

void FocusKeeper::noteUserInput() {
    userInput_ = true;
    if (userInputEnds_) return;
    userInputEnds_ = true;
    // The focus moves while the key is handled, before this turn ends.
    QMetaObject::invokeMethod(
        this,
        [this] {
            userInput_ = false;
            userInputEnds_ = false;
        },
        Qt::QueuedConnection);
}

FocusKeeper::WindowPlaces &FocusKeeper::placesOf(QWidget *window) {
    windows_.removeIf([](const WindowPlaces &places) { return !places.window; });
    for (WindowPlaces &places : windows_)
        if (places.window == window) return places;
    windows_.append(WindowPlaces{window, {}, {}});
    return windows_.last();
}

bool FocusKeeper::focusIn(QWidget *widget, Qt::FocusReason reason) {
    QWidget *window = widget->window();
    WindowPlaces &places = placesOf(window);
    const bool pointed = reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason ||
                         reason == Qt::ShortcutFocusReason || reason == Qt::MenuBarFocusReason;
    // A control disabled while busy is the parking's to handle.
    if (!redirecting_ && !parking_ && !userInput_ && !pointed) {
        const Place last = places.last;
        const Place inPage = places.inPage;
        const QWidget *before = last.widget;
        const bool known = !last.kind.isEmpty();
        // Qt moves the focus on its own when the focused control is hidden,
        // disabled or deleted, and, on coming back to a window whose focused
        // control went meanwhile, to the window's first control.
        const bool wentAway =
            known ? (!before || before->window() != window || !before->isVisible() || !before->isEnabled())
                  : reason == Qt::ActiveWindowFocusReason;
        if (wentAway && before != widget) {
            QWidget *target = home(window, widget, last, inPage);
            if (target != widget) {
                redirecting_ = true;
                // Shown with the ring, as focus placed by a screen is.
                target->setFocus(Qt::OtherFocusReason);
                redirecting_ = false;
                // Looked up again: the step above may have noted other windows.
                if (target == window) placesOf(window).last = Place{};
                if (known) return_ = Return{window, last, target};
                return true;
            }
            if (known) return_ = Return{window, last, widget};
        }
    }
    Place place{widget, widget->metaObject()->className(), widget->objectName(), textOf(widget),
                widget->mapTo(window, widget->rect().center()), {}, widget->property(failureActionProperty).toBool(),
                // As the ring shows it: for focus from the keyboard or a screen, kept on coming back to the window.
                reason == Qt::ActiveWindowFocusReason && places.last.widget == widget ? places.last.ringed
                    : reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason};
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        place.around.append(up);
        if (up->isWindow()) break;
    }
    QWidget *area = pageAreaOf(window);
    if (area && area->isAncestorOf(widget)) places.inPage = place;
    places.last = std::move(place);
    return false;
}

void FocusKeeper::offerReturn(QWidget *shown) {
    QWidget *window = return_->window;
    if (!window || shown->window() != window || !takesFocus(shown, window)) return;
    // Still where it went: the user has not moved it (a page that placed it
    // elsewhere has, too).
    QWidget *now = window->focusWidget();
    QWidget *landed = return_->landed;
    if (!landed || (now != landed && !(landed == window && !now))) {
        return_.reset();
        return;
    }
    const Place &gone = return_->gone;
    const bool same = gone.widget == shown;
    const bool builtAnew = !gone.widget && !gone.name.isEmpty() && gone.name == shown->objectName() &&
                           gone.kind == shown->metaObject()->className();
    const bool standsIn = gone.failureAction && shown->property(failureActionProperty).toBool();
    if (!same && !builtAnew && !standsIn) return;
    if (!same) {
        // In the same part of the window: within the nearest of the controls
        // around the one that went that still shows.
        for (const QPointer<QWidget> &up : gone.around) {
            if (!up || up->window() != window || !up->isVisible()) continue;
            if (up != window && !up->isAncestorOf(shown)) return;
            break;
        }
    }
    const Qt::FocusReason reason = gone.ringed ? Qt::TabFocusReason : Qt::MouseFocusReason;
    return_.reset();
    shown->setFocus(reason);
}

// Resting where nothing takes a key: on the window, or on what holds no control.
bool FocusKeeper::resting() const {
    return return_ && return_->window && return_->landed &&
           (return_->landed == return_->window || !(return_->landed->focusPolicy() & Qt::TabFocus));
}

void FocusKeeper::lookAtRest(QWidget *widget) {
    if (settling_ || !resting() || widget->window() != return_->window) return;
    settling_ = true;
    // Once the page has shown all that came with this change.
    QMetaObject::invokeMethod(this, &FocusKeeper::settleRest, Qt::QueuedConnection);
}

void FocusKeeper::settleRest() {
    settling_ = false;
    if (!resting()) return;
    QWidget *window = return_->window;
    QWidget *now = window->focusWidget();
    if (now && now != return_->landed) {
        return_.reset();
        return;
    }
    const Place gone = return_->gone;
    QWidget *target = home(window, window, gone, placesOf(window).inPage);
    // Nothing in the page takes the focus yet.
    if (target == window) return;
    return_.reset();
    redirecting_ = true;
    target->setFocus(gone.ringed ? Qt::TabFocusReason : Qt::MouseFocusReason);
    redirecting_ = false;
}

QWidget *FocusKeeper::home(QWidget *window, QWidget *landed, const Place &last, const Place &inPage) const {
    QWidget *area = pageAreaOf(window);
    const bool landedInChrome = inChrome(landed);
    // A window without a page area keeps Qt's choice, unless it is the chrome.
    if (!area && !landedInChrome) return landed;
    const QList<QWidget *> order = tabOrder(window);
    // Of the controls like it (each row's Edit, say), the one where it stood.
    const auto sameAs = [&](const Place &place, QWidget *within) -> QWidget * {
        if (!within || place.kind.isEmpty() || (place.name.isEmpty() && place.text.isEmpty())) return nullptr;
        QWidget *nearest = nullptr;
        int nearestDistance = 0;
        for (QWidget *at : order) {
            if (at == within || !within->isAncestorOf(at) || !takesFocus(at, window) ||
                place.kind != at->metaObject()->className() || place.name != at->objectName() || place.text != textOf(at))
                continue;
            const int distance = (at->mapTo(window, at->rect().center()) - place.centre).manhattanLength();
            if (!nearest || distance < nearestDistance) {
                nearest = at;
                nearestDistance = distance;
            }
        }
        return nearest;
    };
    const auto firstIn = [&](QWidget *within) -> QWidget * {
        for (QWidget *at : order)
            if (at != within && within->isAncestorOf(at) && takesFocus(at, window)) return at;
        return nullptr;
    };
    // The nearest of the controls around the one that went that is still there.
    QWidget *around = window;
    for (const QPointer<QWidget> &up : last.around) {
        if (up && up->window() == window && up->isVisible()) {
            around = up;
            break;
        }
    }
    // Deleted with the page it was on: the control built anew in its place.
    // Where the whole screen was built anew, its content is the page.
    QWidget *scope = area && (around == window || around->isAncestorOf(area)) ? area : around;
    if (!last.widget) {
        if (QWidget *same = sameAs(last, scope)) return same;
    }
    // Qt's choice stands within the part of the window the control was in
    // (the sidebar switching to its narrow form, say), unless that part holds
    // the page as well.
    if (!landedInChrome && around != window && around->isAncestorOf(landed) && !(area && around->isAncestorOf(area)))
        return landed;
    if (area) {
        // Qt's choice in the page stands: the next control after the one that went.
        if (area->isAncestorOf(landed) && !landedInChrome) return landed;
        // The control the user was last on in the page, or the one built anew for it.
        if (inPage.widget && takesFocus(inPage.widget, window) && area->isAncestorOf(inPage.widget))
            return inPage.widget;
        if (!inPage.widget) {
            if (QWidget *same = sameAs(inPage, area)) return same;
        }
        if (QWidget *first = firstIn(area)) return first;
        return window;
    }
    for (const QPointer<QWidget> &up : last.around) {
        if (!up || up->window() != window || !up->isVisible()) continue;
        if (QWidget *first = firstIn(up)) return first;
    }
    return window;
}

} // namespace tovran
