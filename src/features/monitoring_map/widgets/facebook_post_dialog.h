#pragma once

#include "shared/widgets/card_dialog.h"
#include "shared/widgets/kept_picture.h"

#include <QAbstractButton>
#include <QDateTime>

#include <functional>

class QLabel;
class QPushButton;

namespace tovran {

class SnackBarHost;

// "03/04/2026 • 2:05 PM": the dialog's time chip.
QString facebookPostDateTimeLabel(const QDateTime &time);

// The advisory ready to paste on the office's Facebook page, with its context.
// Nothing is posted from here: the caption is only copied.
class FacebookPostDialog : public CardDialog {
    Q_OBJECT
public:
    FacebookPostDialog(const QString &layerLabel, bool isLive, const QDateTime &timelineTime, const QString &caption,
                       QWidget *parent = nullptr);

    QString caption() const { return caption_; }
    QPushButton *copyButton() const { return copy_; }
    QPushButton *downloadButton() const { return download_; }
    QLabel *captionLabel() const { return captionLabel_; }
    SnackBarHost *snackBar() const { return snackBar_; }

private:
    void copyCaption();

    QString caption_;
    QLabel *captionLabel_;
    QPushButton *copy_;
    QPushButton *download_;
    SnackBarHost *snackBar_;
};

// "Post Advisory": the control bar's way to the advisory dialog.
class FacebookPostControlButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FacebookPostControlButton(QWidget *parent = nullptr);

    std::function<void()> onPressed;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KeptPicture picture_;
};

} // namespace tovran
