#pragma once

#include "features/operations_center/widgets/operations_center_widget_frame_rules.h"
#include "shared/widgets/kept_picture.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace tovran {

class BusySpinner;
class OperationsCenterNoticeBanner;

// Why a tile shows no trustworthy content, in the fixed vocabulary of the
// tile states: icon (a spinner while loading), label, message and, where
// another try may help, "Retry". Small areas get one line of icon and message.
class OperationsCenterWidgetStateView : public QWidget {
    Q_OBJECT
public:
    explicit OperationsCenterWidgetStateView(QWidget *parent = nullptr);

    void setState(OperationsCenterWidgetState state, const std::optional<QString> &message, bool hasRetry);

    OperationsCenterWidgetState state() const { return state_; }
    QString message() const { return operationsCenterStateMessage(state_, message_); }
    bool isCompact() const;
    bool isRetryOffered() const;
    QPushButton *retryButton() const { return retry_; }

signals:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Placement {
        QRectF icon;
        QRectF label;
        QRectF message;
        QStringList messageLines;
        QRectF retry;
    };
    Placement placement() const;
    void arrange();

    OperationsCenterWidgetState state_ = OperationsCenterWidgetState::loading;
    std::optional<QString> message_;
    bool hasRetry_ = false;
    BusySpinner *spinner_;
    BusySpinner *compactSpinner_;
    QPushButton *retry_;
    KeptPicture picture_;
};

// The card every tile draws in: a header with title, subtitle, state badge
// and the host's controls, a divider, and a body that is either the tile's
// content or the state view, under a notice while the data is not current. The tile hands it a new description whenever
// its data changes; an equal one costs nothing, so a poller tick repaints
// only the tiles whose data changed.
class OperationsCenterWidgetFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int headerHeight = 52;

    explicit OperationsCenterWidgetFrame(QWidget *parent = nullptr);

    void setDescription(const OperationsCenterWidgetFrameDescription &description);
    const OperationsCenterWidgetFrameDescription &description() const { return description_; }

    // The frame takes ownership of both; none removes them.
    void setContent(QWidget *content);
    void setTrailing(QWidget *trailing);
    QWidget *content() const { return content_; }
    QWidget *trailing() const { return trailing_; }

    bool isShowingContent() const;
    bool isHeaderCompact() const;
    bool isBadgeShown() const { return !isHeaderCompact(); }
    OperationsCenterWidgetState badgeState() const { return operationsCenterBadgeState(description_); }
    OperationsCenterWidgetStateView *stateView() const { return stateView_; }
    // The notice shown over the body, empty when the data is current.
    QString noticeText() const;
    // The notice as it is painted, line by line.
    QStringList noticeLines() const;
    // The rectangle the body fills, in the frame's coordinates.
    QRect bodyRect() const;

signals:
    void retryRequested();
    // A new description arrived (an equal one does not count).
    void descriptionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange();
    void updateAccessibleText();
    void paintChrome(QPainter &painter) const;

    OperationsCenterWidgetFrameDescription description_;
    QPointer<QWidget> content_;
    QPointer<QWidget> trailing_;
    OperationsCenterWidgetStateView *stateView_;
    OperationsCenterNoticeBanner *notice_;
    KeptPicture chrome_;
};

} // namespace tovran
