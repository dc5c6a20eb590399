#include "shared/widgets/kept_forms.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tovran {

namespace {
struct Kept {
    qint64 account = 0;
    std::any value;
};

class FirstShow : public QObject {
public:
    FirstShow(QWidget *page, std::function<void()> run) : QObject(page), run_(std::move(run)) {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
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

QHash<QString, Kept> &keptForms() {
    static QHash<QString, Kept> forms;
    return forms;
}
} // namespace

void KeptForms::store(const QString &form, qint64 account, std::any value) {
    keptForms().insert(form, Kept{account, std::move(value)});
}

std::any KeptForms::takeAny(const QString &form, qint64 account) {
    const auto it = keptForms().constFind(form);
    if (it == keptForms().constEnd()) return {};
    // Taken either way: another account never sees it, and it is not kept for later.
    Kept kept = *it;
    keptForms().erase(it);
    return kept.account == account ? std::move(kept.value) : std::any();
}

void KeptForms::clear() { keptForms().clear(); }

void KeptForms::reopenOnFirstShow(QWidget *page, std::function<void()> reopen) {
    if (page->isVisible()) {
        QTimer::singleShot(0, page, std::move(reopen));
        return;
    }
    new FirstShow(page, std::move(reopen));
}

} // namespace tovran
