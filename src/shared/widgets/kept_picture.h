#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

namespace tovran {

// A widget floating over a live map is repainted with every frame of the map
// beneath it, while what it shows changes rarely: it draws a picture kept
// until its look, size or pixel ratio changes. `look` names everything the
// painting depends on (state, texts, theme colours).
class KeptPicture {
public:
    void draw(QPainter &painter, const QWidget *widget, const QString &look,
              const std::function<void(QPainter &)> &paint);
    // How often the picture was painted afresh.
    int paintCount() const { return paintCount_; }

private:
    QImage image_;
    QString look_;
    int paintCount_ = 0;
};

} // namespace tovran
