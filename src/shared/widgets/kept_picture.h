#pragma once

#include <QImage>
#include <QObject>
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

// The same for a standard control (push or tool button, label without text
// interaction, combo box) that floats over a live map: what it painted is
// kept and painted again while its state, texts, icons, palette, font, style
// sheet and properties stay as they were. The first paint after a change is
// the control's own; the picture is taken again once the loop is idle.
class KeptControlLook : public QObject {
    Q_OBJECT

public:
    static void keep(QWidget *control);
    static const KeptControlLook *of(const QWidget *control);
    // Paints served from the kept picture.
    int keptPaints() const { return keptPaints_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeptControlLook(QWidget *control);
    void takePicture();

    QWidget *control_;
    QImage image_;
    QString look_;
    bool rendering_ = false;
    bool pictureDue_ = false;
    int keptPaints_ = 0;
};

} // namespace tovran
