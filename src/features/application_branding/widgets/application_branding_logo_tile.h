#pragma once

#include "shared/widgets/tone_widgets.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;

namespace tovran {

// A rounded square showing a logo: an image held in memory, one loaded from
// the server's address, or the default weather icon when there is neither or
// the image cannot be loaded or decoded.
class ApplicationBrandingLogoTile : public QWidget {
    Q_OBJECT
public:
    struct Style {
        int size = 52;
        int iconSize = 28;
        qreal radius = 4;
        Tone fill;
        Tone border;
        Tone icon;
    };

    static const QString defaultIcon;

    explicit ApplicationBrandingLogoTile(Style style, QWidget *parent = nullptr);
    ~ApplicationBrandingLogoTile() override;

    void showBytes(const QByteArray &bytes);
    // A relative address is taken relative to the server's base address.
    void showUrl(const QString &url);
    void showDefault();

    bool showsImage() const { return !image_.isNull(); }
    bool isLoading() const { return !reply_.isNull(); }
    QUrl url() const { return url_; }

signals:
    // A download ended, with an image or with the default icon in its place.
    void loadFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void cancelDownload();
    void finishDownload();

    Style style_;
    QImage image_;
    QUrl url_;
    QNetworkAccessManager *network_ = nullptr;
    QPointer<QNetworkReply> reply_;
};

} // namespace tovran
