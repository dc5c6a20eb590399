#pragma once

#include "shared/theme/app_theme_mode.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace tovran {

// One choice of the appearance row: icon and label centred on one line; the
// selected choice is filled, outlined in the primary colour and checked.
class ThemeModeOption : public QAbstractButton {
    Q_OBJECT
public:
    ThemeModeOption(AppThemeMode mode, const QString &label, const QString &icon, const QString &tooltip,
                    QWidget *parent = nullptr);

    AppThemeMode mode() const { return mode_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppThemeMode mode_;
    QString icon_;
    bool selected_ = false;
    QVariantAnimation fade_;
    qreal selection_ = 0;
};

} // namespace tovran
