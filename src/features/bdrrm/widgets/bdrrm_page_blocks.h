#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace tovran {

class ToneLabel;

// "Field Team Lead" → "FL", "responder" → "RE", nothing → "BR".
QString bdrrmInitials(const QString &name);

// The title block every responder page opens with.
class BdrrmPageHeader : public QWidget {
    Q_OBJECT
public:
    BdrrmPageHeader(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToneLabel *title_;
    ToneLabel *subtitle_;
};

// A framed block of a responder page, with an optional heading row.
class BdrrmSectionCard : public QWidget {
    Q_OBJECT
public:
    explicit BdrrmSectionCard(QWidget *child, const QString &title = QString(), const QString &subtitle = QString(),
                              const QString &icon = QString(), QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToneLabel *title_ = nullptr;
};

// Paints the rounded frame of the header and the cards.
void paintBdrrmFrame(QWidget *widget);

// A frameless scroll area holding a page's column of blocks.
QWidget *bdrrmScrollingPage(QWidget *content);

} // namespace tovran
