/*
 * Holds a callback back until its page is on screen, by a queued call if the page is visible
 * already and otherwise through a one-time event filter.
 */
#include "shared/widgets/kept_forms.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tovran {

namespace {
class FirstShow : public QObject {
public:
    FirstShow(QWidget *page, std::function<void()> run) : QObject(page), run_(std::move(run)) {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            // A second show before the queued call runs must not queue another.
            watched->removeEventFilter(this);
            // Once the show has settled and the page has its place in the window.
            QTimer::singleShot(0, this, [this] {
                if (run_) run_();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> run_;
};

} // namespace

void KeptForms::reopenOnFirstShow(QWidget *page, std::function<void()> reopen) {
    if (page->isVisible()) {
        // With the page as context, the call is dropped if the page is destroyed first.
        QTimer::singleShot(0, page, std::move(reopen));
        return;
    }
    new FirstShow(page, std::move(reopen));
}

} // namespace tovran
