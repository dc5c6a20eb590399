/*
 * Builds a row of two themed labels and keeps both texts only in those labels, so reading or
 * changing the value goes straight to the label.
 */
#include "features/app_update/widgets/version_row.h"

#include "shared/widgets/tone_widgets.h"
#include "shared/widgets/ui_font.h"

#include <QHBoxLayout>

namespace tovran {

VersionRow::VersionRow(const QString &label, const QString &value, QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    label_ = new ToneLabel(label, uiFont(14), [](const AppUiTheme &ui) { return ui.textMuted; });
    value_ = new ToneLabel(value, uiFont(14, QFont::Bold), [](const AppUiTheme &ui) { return ui.text; });
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Stretch 1 against 0 gives the spare width to the label, which pushes the value to the right
    // edge.
    layout->addWidget(label_, 1);
    layout->addWidget(value_, 0);
}

QString VersionRow::label() const { return label_->text(); }

QString VersionRow::value() const { return value_->text(); }

void VersionRow::setValue(const QString &value) { value_->setText(value); }

} // namespace tovran
