#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tovran {

// Handles one call on a cross-window channel: (method, JSON arguments text) -> JSON reply text.
using ChannelHandler = std::function<QCoro::Task<QString>(QString method, QString arguments)>;

// A further window open now: what it was started for, and where it stands
// (QWidget::saveGeometry: its screen, its normal geometry and whether it is
// maximised).
struct FurtherWindow {
    QString argument;
    QByteArray geometry;
};

// The program's windows, all in one process: each top-level window has an id
// and a launch-argument text; named channels pass JSON text between them,
// always delivered from the event loop, never re-entrantly.
class MultiWindowRegistry : public QObject {
    Q_OBJECT
public:
    static MultiWindowRegistry &instance();

    // Builds the root of a new window from its id; installed by main.
    using WindowFactory = std::function<void(const QString &windowId)>;
    void setWindowFactory(WindowFactory factory) { factory_ = std::move(factory); }

    QString registerWindow(const QString &argument);
    void attachWidget(const QString &windowId, QWidget *window);
    QWidget *widget(const QString &windowId) const;
    QString argument(const QString &windowId) const;
    // With a `geometry` saved from an earlier window, the new one stands
    // where that one stood, rather than where a new one opens.
    QString createWindow(const QString &argument, const QByteArray &geometry = QByteArray());
    // What the window was created to stand at; empty for a new one.
    QByteArray keptGeometry(const QString &windowId) const;
    // Closes every window but the main one.
    void closeFurtherWindows();
    // The further windows open now, oldest first.
    QList<FurtherWindow> openFurtherWindows() const;
    // Their launch arguments alone.
    QStringList openFurtherWindowArguments() const;

    void setChannelHandler(const QString &channel, std::optional<ChannelHandler> handler);
    QCoro::Task<QString> invoke(QString channel, QString method, QString arguments);

    void reset();

private:
    struct Entry {
        QString argument;
        QPointer<QWidget> widget;
        QByteArray keptGeometry;
    };
    QHash<QString, Entry> windows_;
    QHash<QString, ChannelHandler> handlers_;
    WindowFactory factory_;
    int nextId_ = 1;
};

// One window's view of the multi-window facility.
class WindowsMultiWindowService {
public:
    static const QString dataChannel;

    // The id of the window this service belongs to ("0" is the main window).
    explicit WindowsMultiWindowService(QString windowId = QStringLiteral("0"));

    QCoro::Task<void> initialize();
    QCoro::Task<std::optional<QString>> createWindow(QString argument);
    QCoro::Task<std::optional<QString>> currentWindowId();
    QCoro::Task<QString> currentWindowArguments();
    // A window created with a kept geometry takes it, and its maximised state
    // with it, in place of the size, position and maximising given here.
    QCoro::Task<void> configureSecondaryWindow(QString title, double width, double height,
                                               std::optional<double> positionX, std::optional<double> positionY,
                                               bool maximize = false);
    QCoro::Task<QString> invokeOperationsCenterData(QString method, QString arguments = QString());
    void setOperationsCenterDataHandler(std::optional<ChannelHandler> handler);

private:
    QString windowId_;
};

} // namespace tovran
