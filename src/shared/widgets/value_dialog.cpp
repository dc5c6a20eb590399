#include "shared/widgets/value_dialog.h"

namespace tovran {

ValueDialog::ValueDialog(QWidget *parent) : QDialog(parent) { setModal(true); }

ValueDialog::~ValueDialog() {
    destroying_ = true;
    if (!ended_) {
        ended_ = true;
        emit ended();
    }
}

void ValueDialog::closeWith(const QVariant &value) {
    value_ = value;
    accept();
}

void ValueDialog::done(int result) {
    if (result != QDialog::Accepted) value_.reset();
    QDialog::done(result);
    if (!ended_) {
        ended_ = true;
        emit ended();
    }
}

} // namespace tovran
