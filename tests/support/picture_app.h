#pragma once

#include <QString>
#include <QWidget>

namespace tovran::test {

// The whole application as the picture programs run it on a display. Once per
// program: test paths, the widget kit's theme and icons, the application-wide
// input rules.
void preparePictureApplication();
// A store of the program's own in `directory`, holding the theme to open in;
// the application then talks to `baseUrl`.
void usePictureStore(const QString &directory, bool dark, const QString &baseUrl);
// Starts the application as a user opens it (with its further windows where
// asked) and waits until its main window shows; false if it never does.
bool startPictureApplication(bool furtherWindows = false);
// The main window the application opened.
QWidget *pictureMainWindow();
template <typename T>
T *findInMainWindow() {
    QWidget *window = pictureMainWindow();
    return window ? window->findChild<T *>() : nullptr;
}
// Opens the sign-in form over what the main window shows and submits it.
void submitSignIn(const QString &email, const QString &password);

} // namespace tovran::test
