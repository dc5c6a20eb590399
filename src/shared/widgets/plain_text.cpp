#include "shared/widgets/plain_text.h"

#include <QApplication>
#include <QHelpEvent>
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

class PlainToolTipFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QString text = widget->toolTip();
        // An empty tooltip, or one Qt would show as plain text anyway, takes the usual way.
        if (text.isEmpty() || !Qt::mightBeRichText(text)) return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        // Escaped inside a paragraph, so the tip renders the characters themselves.
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), widget,
                           QRect(), widget->toolTipDuration());
        return true;
    }
};

} // namespace

void installPlainToolTips() {
    auto *application = qApp;
    if (!application || application->property("tovranPlainToolTips").toBool()) return;
    application->setProperty("tovranPlainToolTips", true);
    application->installEventFilter(new PlainToolTipFilter(application));
}

} // namespace tovran
