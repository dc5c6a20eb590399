/*
 * Runs the users page against a DevBackend living in the test process, and checks the outcome in
 * the page's labels, its controller, the snack bar and the backend's own account list. The usual
 * order is startBackend, signIn, openPage, waitForLoads; accounts meant for the first load have to
 * be in the backend before openPage. The fixture's window_, page_, auth_, snackBar_ and backend_
 * are shared by the helpers and the tests. Tests that need a lost session put a new backend on the
 * old port, so the client's address still works but its sign-in is unknown.
 */
#include "shared/widgets/focus_keeper.h"
#include "shared/widgets/focus_ring.h"
#include "features/users/users_page_fixture.h"
#include "support/sign_in_again.h"
#include "shared/widgets/state_view.h"

using namespace tovran;
using namespace tovran::test;

// QObject has to be the first base for moc. The fixture is a protected base, so its helpers are
// usable here without joining the class's public interface.
class TstUsersPage : public QObject, protected UsersPageFixture {
    Q_OBJECT

    // Whether `widget` shows whole in every scroll area around it.
    static bool shownInEveryScrollArea(QWidget *widget) {
        // Walks up through all ancestors because the directory's list scrolls inside a page that
        // scrolls too: a row can be in view in its list while the list itself is out of view on
        // the page.
        for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
            auto *scroll = qobject_cast<QScrollArea *>(up);
            // The position is relative to the viewport, so it turns negative once the widget has
            // scrolled off the top. The whole rectangle has to fit; a partly cut widget does not
            // count as shown.
            if (scroll && !scroll->viewport()->rect().contains(
                              QRect(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size())))
                return false;
        }
        return true;
    }
    // Text for a failed check, innermost scroll area first. "top 412 in a viewport of 300" would
    // mean the widget starts below the visible part; it is empty when no scroll area surrounds the
    // widget.
    static QString whereShown(QWidget *widget) {
        QStringList places;
        for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(up))
                places << QStringLiteral("top %1 in a viewport of %2")
                              .arg(widget->mapTo(scroll->viewport(), QPoint(0, 0)).y())
                              .arg(scroll->viewport()->height());
        return places.join(QStringLiteral("; "));
    }

private slots:
    void initTestCase() {
        prepareApplication();
        // As the application runs.
        FocusRing::install();
        FocusKeeper::install();
    }
    // Runs before each test and each data row, so accounts added or deleted by one do not reach
    // the next, and the counts below can start from the six seeded ones.
    void init() { startBackend(); }
    void cleanup() { closeAll(); }

    void staffAccount_seesRefusal_refreshSessionStaysQuiet() {
        signIn("staff@tovran.demo", "StaffDemo2025");
        openPage();
        QTRY_COMPARE(snackBar_->currentText(), QStringLiteral("This action is unauthorized."));
        QVERIFY(visibleTexts(page_).contains("TOVRAN Administrator access required"));
        QVERIFY(visibleTexts(page_).contains("User account management is restricted to TOVRAN Administrator accounts."));
        QVERIFY(!button(page_, "Create User"));

        // A failure other than a refused token keeps the session and the page as they are.
        auto *refreshSession = button(page_, "Refresh Session");
        QVERIFY(refreshSession);
        // Kept because the address is overridden next and has to be put back for the second
        // refresh.
        const QString base = backend_->baseUrl();
        // Nothing is expected to listen on this port, so the request fails to connect and brings
        // no answer about the token. That is the kind of failure that must not end the session.
        AppConfig::overrideCurrent(QStringLiteral("http://127.0.0.1:1"));
        QTest::mouseClick(refreshSession, Qt::LeftButton);
        QTRY_VERIFY(!auth_->isSubmitting());
        QVERIFY(auth_->session().has_value());
        QVERIFY(visibleTexts(page_).contains("TOVRAN Administrator access required"));

        // Granted meanwhile: the same page turns into the directory.
        AppConfig::overrideCurrent(base);
        // Changes the account in the backend's memory, behind the client's back. The permissions
        // are stored on the account next to the role, so both have to be set.
        devbackend::Account *staff = backend_->state().account(2);
        staff->role = QStringLiteral("tovran_admin");
        staff->permissions = backend_->state().role(staff->role)->permissions;
        // A QPointer turns null when its object is deleted, so the check after the refresh proves
        // that this very page changed and was not replaced by a new one.
        QPointer<UsersPage> page = page_;
        QTest::mouseClick(refreshSession, Qt::LeftButton);
        QTRY_VERIFY(button(page_, "Create User"));
        QVERIFY(page);
        // Nothing was loaded for this account: the page claims no empty
        // directory and no counts, and says what failed.
        QVERIFY(!visibleTexts(page_).contains("No matching users"));
        QVERIFY(visibleTexts(page_).contains("\u2014 accounts \u2022 \u2014 pending approval"));
        QVERIFY(visibleTexts(page_).contains("Approvals could not be loaded"));
    }

    // The sign-in just made through the client's own form of it shows as the
    // administrator's last login, as the server lists it; an account never
    // signed in reads "--".
    void lastLogin_showsTheSignInTheServerRecorded() {
        const QDateTime signedInAt(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        // Set before the login, because that is the moment the backend records.
        backend_->state().setNow(signedInAt);
        QVERIFY(runTask(auth_->login(QStringLiteral("admin@tovran.demo"), QStringLiteral("AdminDemo2025"))));
        openPage();
        waitForLoads();
        QMap<QString, QString> lastLoginByEmail;
        for (const auto &user : page_->controller()->users())
            lastLoginByEmail[user.email] = user.lastLoginAt.value_or(QString());
        // Checks the data before the display, so that a wrong row text can be told from a time
        // that never arrived.
        QVERIFY(!lastLoginByEmail.value(QStringLiteral("admin@tovran.demo")).isEmpty());
        QStringList shown;
        for (auto *row : page_->findChildren<QWidget *>(QStringLiteral("userRow"))) {
            // Only the signed-in account's row carries this badge.
            if (!row->findChild<QWidget *>(QStringLiteral("youBadge"))) continue;
            shown << row->findChild<QLabel *>(QStringLiteral("lastLogin"))->text();
        }
        // 05:06 UTC is 13:06 at UTC+8, shown as 1:06 PM. Comparing a whole list also proves that
        // exactly one row has the badge.
        QCOMPARE(shown, QStringList{QStringLiteral("Mar 4, 2026 \u2022 1:06 PM")});
        QCOMPARE(lastLoginByEmail.value(QStringLiteral("citizen@tovran.demo")), QString());
        for (auto *row : page_->findChildren<QWidget *>(QStringLiteral("userRow"))) {
            if (row->findChild<QWidget *>(QStringLiteral("youBadge"))) continue;
            QCOMPARE(row->findChild<QLabel *>(QStringLiteral("lastLogin"))->text(), QStringLiteral("--"));
        }
    }

    void filtersApplyOnlyOnApply_andClearResets() {
        signIn("admin@tovran.demo", "AdminDemo2025");
        openPage();
        waitForLoads();
        QCOMPARE(page_->controller()->users().size(), 6);
        auto *status = page_->findChild<QComboBox *>("statusFilter");
        choose(status, "Inactive");
        choose(page_->findChild<QComboBox *>("roleFilter"), "TOVRAN Staff");
        page_->findChild<QLineEdit *>("searchField")->setText(QStringLiteral("demo"));
        // There is no event to wait for when nothing should happen, so a short wait gives an
        // unwanted reload the time to start.
        QTest::qWait(50);
        // The filter is an optional bool, so this asks whether it is set at all, not whether it is
        // false.
        QVERIFY(!page_->controller()->isActiveFilter());
        QVERIFY(!page_->controller()->isLoadingUsers());
        QCOMPARE(page_->controller()->users().size(), 6);

        QTest::mouseClick(button(page_, "Apply"), Qt::LeftButton);
        // The three criteria are combined: of the six accounts, one is inactive, has the staff
        // role and matches "demo".
        QTRY_COMPARE(page_->controller()->users().size(), 1);
        // Compared with an optional holding false, since a filter for inactive accounts is set and
        // false at once; a plain truth test would only show that it is set.
        QCOMPARE(page_->controller()->isActiveFilter(), std::optional<bool>(false));
        QCOMPARE(page_->controller()->usersPage(), 1);
        QCOMPARE(page_->controller()->users().first().email, QStringLiteral("inactive@tovran.demo"));

        // Clearing reloads by itself, with no press of Apply, and also puts the controls back to
        // their first entries.
        QTest::mouseClick(page_->findChild<QToolButton *>("clearFilters"), Qt::LeftButton);
        QTRY_COMPARE(page_->controller()->users().size(), 6);
        QCOMPARE(page_->findChild<QLineEdit *>("searchField")->text(), QString());
        QCOMPARE(page_->findChild<QComboBox *>("roleFilter")->currentText(), QStringLiteral("All roles"));
        QCOMPARE(status->currentText(), QStringLiteral("Any account status"));
        QCOMPARE(page_->findChild<QComboBox *>("approvalFilter")->currentText(), QStringLiteral("Any approval status"));
    }

    void ownAccount_cannotBeDeleted() {
        signIn("admin@tovran.demo", "AdminDemo2025");
        openPage();
        waitForLoads();
        QWidget *own = ownRowDeleteButton();
        QVERIFY(own && !own->isEnabled());
        QCOMPARE(own->toolTip(), QStringLiteral("You cannot delete your own account"));
        // The administrator, id 1, is the last in the list; the check below catches a change in
        // that order.
        AdminUserModel self = page_->controller()->users().last();
        QCOMPARE(self.id, 1);
        // Called directly to get past the disabled button: the page has to refuse by itself,
        // before asking anything and without touching the backend.
        runTask(page_->confirmDeleteUser(self));
        QCOMPARE(snackBar_->currentText(), QStringLiteral("You cannot delete your own active administrator account."));
        QVERIFY(!openDialog<ConfirmDialog>());
        QCOMPARE(backend_->state().accounts.size(), size_t(6));

        // A window this narrow leaves the page under 900, where cards replace the table rows. The
        // delete button is therefore looked up anew, as the earlier pointer belonged to a row.
        window_->resize(850, 820);  // cards
        QTRY_VERIFY(!page_->findChildren<QWidget *>(QStringLiteral("userCard")).isEmpty());
        own = ownRowDeleteButton();
        QVERIFY(own && !own->isEnabled());
    }

    void deleteAsksFirst() {
        signIn("admin@tovran.demo", "AdminDemo2025");
        openPage();
        waitForLoads();
        // A copy, so it stays valid for the second attempt whatever happens to the controller's
        // list.
        const AdminUserModel citizen = page_->controller()->users().at(2);
        QCOMPARE(citizen.email, QStringLiteral("citizen@tovran.demo"));
        // The task is started and kept, not waited for: it stands still at its dialog, which has
        // to be answered first. Running it to its end before the click would never finish.
        auto deleting = page_->confirmDeleteUser(citizen);
        QTRY_VERIFY(openDialog<ConfirmDialog>());
        QVERIFY(visibleTexts(openDialog<ConfirmDialog>()).contains("This permanently removes the account and revokes all active sessions."));
        QTest::mouseClick(button(openDialog<ConfirmDialog>(), "Cancel"), Qt::LeftButton);
        // A task can be moved but not copied. Once it has ended, the account count shows what
        // cancelling did: still six.
        runTask(std::move(deleting));
        QCOMPARE(backend_->state().accounts.size(), size_t(6));

        auto again = page_->confirmDeleteUser(citizen);
        QTRY_VERIFY(openDialog<ConfirmDialog>());
        QTest::mouseClick(button(openDialog<ConfirmDialog>(), "Delete User"), Qt::LeftButton);
        runTask(std::move(again));
        QCOMPARE(backend_->state().accounts.size(), size_t(5));
        QTRY_COMPARE(snackBar_->currentText(), QStringLiteral("User account deleted successfully."));
        QCOMPARE(page_->controller()->users().size(), 5);
    }

    void sameFailureTwice_isShownTwice() {
        signIn("admin@tovran.demo", "AdminDemo2025");
        openPage();
        waitForLoads();
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Takes the first attempt's message away, so that it cannot pass for the second one.
            snackBar_->hideCurrent();
            // Asks the controller directly, past the page's own check; the message accordingly
            // differs from the one the page gives in ownAccount_cannotBeDeleted.
            QVERIFY(!runTask(page_->controller()->deleteUser(1)));
            QCOMPARE(snackBar_->currentText(), QStringLiteral("You cannot delete your own account."));
            // The controller drops a message once it has been shown. If it stayed, a second equal
            // failure would be no change and could go unnoticed.
            QVERIFY(!page_->controller()->errorMessage());
        }
    }

    // A directory that never loaded shows its failure, never a spinner for
    // ever; after the backend lost the session, the same view offers to sign in again.
    void firstLoadFailure_showsFailure_thenSignInAgainAfterRestart() {
        signIn("admin@tovran.demo", "AdminDemo2025");
        // Read while the backend still exists, so that its successor can listen on the same port.
        const quint16 port = QUrl(backend_->baseUrl()).port();
        // Stopped after the sign-in and before the page opens: the client has a session, but the
        // very first load finds no server.
        backend_.reset();
        openPage();
        QTRY_VERIFY(visibleTexts(page_).contains(QStringLiteral("Unable to load users")));
        // Called on the spot. Title and visibility are both checked, because the page can hold
        // other state views, shown or hidden.
        auto *state = [&]() -> StateView * {
            for (auto *view : page_->findChildren<StateView *>()) {
                if (view->isVisibleTo(page_) && view->title() == QStringLiteral("Unable to load users")) return view;
            }
            return nullptr;
        }();
        QVERIFY(state);
        QCOMPARE(state->kind(), StateView::Kind::failed);
        QCOMPARE(state->actionButton()->text(), QStringLiteral("Try again"));
        QVERIFY(state->actionButton()->isVisibleTo(page_));
        QVERIFY(visibleTexts(page_).contains(QStringLiteral("\u2014 accounts \u2022 \u2014 pending approval")));

        // The backend is back, but it has forgotten the session.
        backend_ = std::make_unique<devbackend::DevBackend>();
        // The same port keeps the client's address valid, so the retry gets an answer, and that
        // answer refuses a token this new backend never issued.
        QVERIFY(backend_->listen(QHostAddress::LocalHost, port));
        state->actionButton()->click();
        // Asked of the same view object: it changes in place from "Try again" to "Sign in again".
        QTRY_VERIFY(state->offersSignInAgain());
        QCOMPARE(state->actionButton()->text(), QStringLiteral("Sign in again"));
    }

    void createFromToolbar_andApproveFromQueue() {
        signIn("admin@tovran.demo", "AdminDemo2025");
        openPage();
        waitForLoads();
        AdminUserFormDialog *dialog = openCreateFormFilled();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>("submitButton"), Qt::LeftButton);
        // The form closes by itself once the account has been created, so its disappearance marks
        // the success.
        QTRY_VERIFY(!openDialog<AdminUserFormDialog>());
        QTRY_COMPARE(snackBar_->currentText(), QStringLiteral("User account created and is pending TOVRAN Admin approval."));
        QTRY_COMPARE(page_->approvalPanel()->cards().size(), 1);
        // Six seeded accounts and the new one make seven, and both counts in the heading have to
        // follow without a reload by hand.
        QVERIFY(visibleTexts(page_).contains("7 accounts \u2022 1 pending approval"));

        QTest::mouseClick(page_->approvalPanel()->cards().first()->approveButton(), Qt::LeftButton);
        QTRY_VERIFY(openDialog<ConfirmDialog>());
        QTest::mouseClick(button(openDialog<ConfirmDialog>(), "Approve"), Qt::LeftButton);
        // The name comes from the form that openCreateFormFilled filled in.
        QTRY_COMPARE(snackBar_->currentText(), QStringLiteral("Jose Rizal has been approved."));
        QTRY_VERIFY(page_->approvalPanel()->cards().isEmpty());
    }

    // Anyone can register and choose a name: the directory, the queue and every
    // dialog show such a name as the characters it is.
    void hostileName_isShownLiterally() {
        // A QLabel left at its default text format treats text that looks like HTML as rich text,
        // so this name would show large and red wherever it is not marked as plain.
        const QString hostile = QStringLiteral("<b style=\"font-size:40px;color:#DC2626\">SYSTEM NOTICE</b>");
        // Two accounts take the same name by two routes: a registered citizen, who gets no card in
        // the queue, and a created staff applicant, who does. Both have to exist before the page
        // loads.
        QVERIFY(registerCitizen(backend_->baseUrl(), hostile, "notice@x.ph"));
        signIn("admin@tovran.demo", "AdminDemo2025");
        AdminUserUpsertPayload applicant{hostile, QStringLiteral("applicant@x.ph"), QString(),
                                         AppRole::tovranStaff, std::nullopt, true,
                                         QStringLiteral("Secure1234x"), QStringLiteral("Secure1234x")};
        // The temporary controller lives until the end of this full expression, and runTask
        // finishes the task within it. Split into two statements, the task would outlive its
        // controller.
        QVERIFY(runTask(AdminUserManagementController().createUser(applicant)));
        openPage();
        waitForLoads();
        QTRY_COMPARE(page_->approvalPanel()->cards().size(), 1);

        QVERIFY(labelsShowing(page_, hostile) >= 3);  // two directory rows and the queue's card
        // Compared with an empty list instead of tested for emptiness, so a failure can report
        // what was found.
        QCOMPARE(markupLabels(page_), QStringList());
        // The name's tooltip shows the characters too.
        QLabel *nameLabel = nullptr;
        for (auto *label : page_->findChildren<QLabel *>(QStringLiteral("userName"))) {
            if (label->text() == hostile) nameLabel = label;
        }
        QVERIFY(nameLabel);
        // Sends the event that Qt would send after the hover delay, so the tooltip comes without
        // moving a pointer or waiting for it.
        QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), nameLabel->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(nameLabel, &hover);
        QTRY_VERIFY(!QToolTip::text().isEmpty());
        // Tooltips guess at HTML as labels do, so the stored text may be an escaped form. Reading
        // it as HTML gives what the user sees: the full name if it was escaped, just "SYSTEM
        // NOTICE" if the tags had been taken as markup.
        QCOMPARE(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), hostile);
        QToolTip::hideText();

        AdminUserModel citizen;
        for (const AdminUserModel &user : page_->controller()->users()) {
            if (user.email == QLatin1String("notice@x.ph")) citizen = user;
        }
        // Also guards the search above: had no address matched, the model would still be empty and
        // the delete dialog would be tested with no name.
        QCOMPARE(citizen.name, hostile);
        auto deleting = page_->confirmDeleteUser(citizen);
        QTRY_VERIFY(openDialog<ConfirmDialog>());
        QVERIFY(labelsShowing(openDialog<ConfirmDialog>(), hostile) >= 1);
        QCOMPARE(markupLabels(openDialog<ConfirmDialog>()), QStringList());
        QTest::mouseClick(button(openDialog<ConfirmDialog>(), "Cancel"), Qt::LeftButton);
        runTask(std::move(deleting));

        // Both rounds end in Cancel, so the card stays in the queue and the second round can use
        // it for the other button.
        for (const bool approve : {true, false}) {
            auto *card = page_->approvalPanel()->cards().first();
            QTest::mouseClick(approve ? card->approveButton() : card->rejectButton(), Qt::LeftButton);
            QTRY_VERIFY(openDialog<ConfirmDialog>());
            QVERIFY(labelsShowing(openDialog<ConfirmDialog>(), hostile) >= 1);
            QCOMPARE(markupLabels(openDialog<ConfirmDialog>()), QStringList());
            QTest::mouseClick(button(openDialog<ConfirmDialog>(), "Cancel"), Qt::LeftButton);
            // The old dialog has to be gone before the next round, or openDialog could find it in
            // place of the new one.
            QTRY_VERIFY(!openDialog<ConfirmDialog>());
        }
    }

    // Two limits are at work: the queue stands beside the directory from a page width of 1180, and
    // the directory is a table from 900 of its own width. Beside it, the queue and the gap take
    // 374: 1180 leaves 806 and so cards, 1274 leaves exactly 900 and so the table. At 1179 the
    // queue drops below and the directory has the full width.
    void breakpoints_data() {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("table");
        QTest::newRow("1180 beside") << 1180 << true << false;  // directory 806 wide: cards
        QTest::newRow("1179 below") << 1179 << false << true;
        QTest::newRow("900 table") << 900 << false << true;
        QTest::newRow("899 cards") << 899 << false << false;
        QTest::newRow("1274 beside, table") << 1274 << true << true;
    }
    void breakpoints() {
        QFETCH(int, pageWidth);
        QFETCH(bool, beside);
        QFETCH(bool, table);
        // Checks the rule by itself first, so a wrong limit can be told from a wrong layout.
        QCOMPARE(usersQueueBeside(pageWidth), beside);
        signIn("admin@tovran.demo", "AdminDemo2025");
        // Tall enough that the page does not scroll and its scroll bar takes no width.
        openPage(pageWidth + 40, 1100);
        waitForLoads();
        // The window is 40 wider than the page. This makes sure the tested width is the page's
        // real one, as the limits are exact to the pixel.
        QCOMPARE(page_->width(), pageWidth);
        const QRect queue = page_->approvalPanel()->geometry();
        // A queue below the directory starts at the page's left edge, at 0; beside it, further
        // right.
        QCOMPARE(queue.left() > 0, beside);
        QCOMPARE(queue.width(), beside ? usersQueueWidth : pageWidth);
        QCOMPARE(queue.height(), 265);  // empty queue
        // Waited for, since the switch between rows and cards may follow the loads. The next line
        // needs no wait: one kind present means the other is gone.
        QTRY_COMPARE(!page_->findChildren<QWidget *>(QStringLiteral("userRow")).isEmpty(), table);
        QCOMPARE(page_->findChildren<QWidget *>(QStringLiteral("userCard")).isEmpty(), table);
    }

    // At the console's laptop sizes the filter row holds one line; narrower,
    // it wraps, and the clear button keeps Apply beside it.
    void filterRow_holdsOneLineAtLaptopSizes_andClearNeverStandsAlone_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("oneLine");
        // The users page is about 1050 wide in a 1280x800 console, 1136 in a 1366x768 one.
        QTest::newRow("1280x800 console") << 1090 << true;
        QTest::newRow("1366x768 console") << 1176 << true;
        QTest::newRow("just short") << 960 << false;
        QTest::newRow("narrow") << 760 << false;
    }
    void filterRow_holdsOneLineAtLaptopSizes_andClearNeverStandsAlone() {
        QFETCH(int, windowWidth);
        QFETCH(bool, oneLine);
        signIn("admin@tovran.demo", "AdminDemo2025");
        openPage(windowWidth, 1100);
        waitForLoads();
        auto *search = page_->findChild<QLineEdit *>(QStringLiteral("searchField"));
        auto *clear = page_->findChild<QToolButton *>(QStringLiteral("clearFilters"));
        QPushButton *apply = button(page_, "Apply");
        QVERIFY(search && clear && apply);
        // Compares vertical centres in page coordinates, since the controls can have different
        // parents and heights. Under 12 pixels apart counts as one line, while a wrapped control
        // lies further away.
        const auto sameLine = [this](const QWidget *a, const QWidget *b) {
            return qAbs(a->mapTo(page_, a->rect().center()).y() - b->mapTo(page_, b->rect().center()).y()) < 12;
        };
        QTRY_COMPARE(sameLine(search, clear), oneLine);
        // Holds for wrapped rows too: Apply moves down together with the clear button, and the
        // next check keeps it on the left.
        QVERIFY(sameLine(apply, clear));
        QVERIFY(apply->mapTo(page_, QPoint(0, 0)).x() < clear->mapTo(page_, QPoint(0, 0)).x());
        // The search field gives way as the row tightens, but stays between its two limits.
        QVERIFY(search->width() >= usersSearchMinimumWidth && search->width() <= usersSearchWidth);
        // The clear button's right edge must not run out of the page, which a row that failed to
        // wrap would cause.
        QVERIFY(clear->mapTo(page_, QPoint(clear->width(), 0)).x() <= page_->width());
    }

    void laptopHeights_keepFiveDirectoryRows_andScrollThePageAsAWhole_data() {
        QTest::addColumn<QSize>("window");
        // The console's content area in a 1280x800 and a 1366x768 window.
        QTest::newRow("1280x800") << QSize(1040, 690);
        QTest::newRow("1366x768") << QSize(1126, 658);
    }
    void laptopHeights_keepFiveDirectoryRows_andScrollThePageAsAWhole() {
        QFETCH(QSize, window);
        signIn("admin@tovran.demo", "AdminDemo2025");
        // With the six seeded accounts this makes thirteen, more than the five rows the directory
        // has to keep in view, and it fills the queue with cards.
        addApplicants(7);
        openPage(window.width(), window.height());
        waitForLoads();
        QTRY_VERIFY(!page_->controller()->pendingApprovals().isEmpty());
        const auto *directory = page_->findChild<QWidget *>(QStringLiteral("directoryPagination"));
        QVERIFY(directory);
        // The pagination bar's parent is the box around the directory, so its height is the one to
        // measure.
        QWidget *rows = directory->parentWidget();
        QTRY_VERIFY(rows->height() >= usersDirectoryMinimumHeight - 2);
        QVERIFY(directory->isVisible());
        // The queue keeps its place under the directory; the page scrolls to it.
        const QRect queue = page_->approvalPanel()->geometry();
        // The fixed height of a queue with cards, against 265 for an empty one in breakpoints.
        QCOMPARE(queue.height(), 520);
        // A scroll area holds its viewport, and the viewport holds the content, so the third
        // parent is the scroll area just when the panel sits directly in the content. Another
        // container in between makes the cast null, and the next check fails.
        auto *scroll = qobject_cast<QScrollArea *>(page_->approvalPanel()->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        // A maximum above zero means that the content is taller than the viewport, so the page
        // itself scrolls.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }

    // The refusal in a form sent with Enter from its last field lies clear
    // of every field, in view, at the laptop sizes.
    void refusedSession_noteCoversNoField_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void refusedSession_noteCoversNoField() {
        QFETCH(QSize, window);
        signIn("admin@tovran.demo", "AdminDemo2025");
        openPage(window.width(), window.height());
        waitForLoads();
        AdminUserFormDialog *dialog = openCreateFormFilled();
        QVERIFY(dialog);
        const quint16 port = QUrl(backend_->baseUrl()).port();
        // The new backend is built before the assignment destroys the old one, but it listens only
        // in the next statement, when the port is free again.
        backend_ = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend_->listen(QHostAddress::LocalHost, port));
        auto *confirmation = dialog->findChild<QLineEdit *>("confirmationField");
        confirmation->setFocus(Qt::TabFocusReason);
        // Return in the last field sends the form, so the focus is at the bottom when the refusal
        // arrives.
        QTest::keyClick(confirmation, Qt::Key_Return);
        QTRY_VERIFY(!dialog->isSubmitting());
        auto *note = dialog->findChild<FormFailureNote *>();
        QTRY_VERIFY(note && note->offersSignInAgain());
        // Screen coordinates let the note be compared with fields that have other parents.
        const auto onScreen = [](const QWidget *widget) {
            return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        };
        auto *viewport = dialog->findChild<QScrollArea *>()->viewport();
        const auto inView = [&] { return onScreen(viewport).contains(onScreen(note)); };
        // The note is either fully within the visible part of the form or outside the scrolled
        // area, where scrolling cannot hide it.
        QTRY_VERIFY(inView() || !viewport->isAncestorOf(note));
        for (const QWidget *field : dialog->findChildren<QWidget *>()) {
            // Looks at the visible text fields and combo boxes, whatever container they lie in;
            // hidden ones have no place on screen that counts.
            if (!field->isVisible() || !(qobject_cast<const QLineEdit *>(field) || qobject_cast<const QComboBox *>(field)))
                continue;
            // Names the covered field when the check fails, as a bare failure inside the loop
            // would not tell which one it was.
            QVERIFY2(!onScreen(field).intersects(onScreen(note)), qPrintable(field->objectName()));
        }
        dialog->closeWith(false);
    }

    // The backend restarted under an open form: the refusal shows in the
    // form with "Sign in again", and the form comes back with what was typed
    // once the same account has signed in again.
    void refusedSession_inTheForm_signInAgainKeepsWhatWasTyped() {
        signIn("admin@tovran.demo", "AdminDemo2025");
        openPage();
        waitForLoads();
        AdminUserFormDialog *dialog = openCreateFormFilled();
        QVERIFY(dialog);

        const quint16 port = QUrl(backend_->baseUrl()).port();
        backend_ = std::make_unique<devbackend::DevBackend>();
        QVERIFY(backend_->listen(QHostAddress::LocalHost, port));
        // Clears older messages, so that the later check on the snack bar speaks for this refusal
        // alone: it belongs in the form and must not show twice.
        snackBar_->hideCurrent();
        QTest::mouseClick(dialog->findChild<QPushButton *>("submitButton"), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isSubmitting());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->failureText(), QStringLiteral("Your session has expired. Please sign in again."));
        auto *note = dialog->findChild<FormFailureNote *>();
        QVERIFY(note && note->offersSignInAgain());
        QVERIFY(!snackBar_->isShowing());

        QVERIFY(pressSignInAgain(note));
        // Asking to sign in again closes the form, so what was typed has to be kept somewhere that
        // outlives both the form and its window.
        QTRY_VERIFY(!openDialog<AdminUserFormDialog>());

        // Signed in again: the console's screens are built anew, and the form opens with what was typed.
        delete window_;
        // Set to null so that nothing uses the deleted window before openPage makes the next one.
        window_ = nullptr;
        signIn("admin@tovran.demo", "AdminDemo2025");
        openPage();
        // No button was pressed here: the page opens the form by itself because an unfinished one
        // was kept.
        QTRY_VERIFY(openDialog<AdminUserFormDialog>());
        dialog = openDialog<AdminUserFormDialog>();
        QCOMPARE(dialog->findChild<QLineEdit *>("nameField")->text(), QStringLiteral("Jose Rizal"));
        QCOMPARE(dialog->findChild<QLineEdit *>("emailField")->text(), QStringLiteral("jose@x.ph"));
        QCOMPARE(dialog->findChild<QComboBox *>("roleField")->currentText(), QStringLiteral("TOVRAN Staff"));
        QCOMPARE(dialog->findChild<QLineEdit *>("confirmationField")->text(), QStringLiteral("Secure1234x"));
        // The restored form has to work as well as look right, so it is sent to the new backend,
        // which knows the new sign-in.
        QTest::mouseClick(dialog->findChild<QPushButton *>("submitButton"), Qt::LeftButton);
        QTRY_VERIFY(!openDialog<AdminUserFormDialog>());
        QTRY_COMPARE(snackBar_->currentText(), QStringLiteral("User account created and is pending TOVRAN Admin approval."));
        // Kept once only.
        delete window_;
        window_ = nullptr;
        // Opens the page a third time with the same sign-in; the kept form was used up by the
        // second opening.
        openPage();
        waitForLoads();
        // Gives a form that would wrongly come back the time to open before its absence is
        // checked.
        QTest::qWait(20);
        QVERIFY(!openDialog<AdminUserFormDialog>());
    }

    // The decided card leaves the queue: the focus goes to the account's row
    // in the directory, never to whatever Qt picks (a window button).
    void decisionFromTheQueue_focusesTheAccountsRow_data() {
        QTest::addColumn<bool>("approve");
        QTest::newRow("approve") << true;
        QTest::newRow("reject") << false;
    }
    void decisionFromTheQueue_focusesTheAccountsRow() {
        QFETCH(bool, approve);
        signIn("admin@tovran.demo", "AdminDemo2025");
        // Enough accounts that the directory scrolls within its own list.
        addApplicants(14);
        // A short window: the page scrolls as a whole, the directory within it.
        openPage(1100, 560);
        waitForLoads();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        QTRY_COMPARE(page_->approvalPanel()->cards().size(), 14);
        // The queue's last: its row is far down the directory.
        const qint64 id = page_->controller()->pendingApprovals().last().id;
        auto *card = page_->approvalPanel()->cards().last();
        QPushButton *used = approve ? card->approveButton() : card->rejectButton();
        used->setFocus(Qt::TabFocusReason);
        // Scrolls each surrounding area to the button, as it is when a person gets there. The page
        // is then down at the queue, so the final check needs it to have scrolled back.
        for (QWidget *up = used->parentWidget(); up; up = up->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) scroll->ensureWidgetVisible(used);
        // Space presses the focused button, so the decision starts from the keyboard, where a lost
        // focus matters most.
        QTest::keyClick(used, Qt::Key_Space);
        QTRY_VERIFY(openDialog<ConfirmDialog>());
        auto *confirm = openDialog<ConfirmDialog>();
        QTest::mouseClick(button(confirm, approve ? "Approve" : "Reject"), Qt::LeftButton);
        QTRY_COMPARE(page_->approvalPanel()->cards().size(), 13);
        QWidget *edit = nullptr;
        for (auto *row : page_->findChildren<QWidget *>(QStringLiteral("userRow")))
            if (row->property("userId").toLongLong() == id) edit = row->findChild<QWidget *>(QStringLiteral("editUser"));
        QVERIFY(edit);
        // Asks the window for its focus widget: QApplication::focusWidget is null while the window
        // is not active, which can happen just after the dialog closes.
        QTRY_COMPARE(window_->focusWidget(), edit);
        // In view inside the directory's own list and on the page around it,
        // which had been scrolled down to the queue.
        QTRY_VERIFY2(shownInEveryScrollArea(edit), qPrintable(whereShown(edit)));
    }

    void paging_andRowTexts() {
        signIn("admin@tovran.demo", "AdminDemo2025");
        // Twenty to a page gives 20, 20 and 7, so the last page runs from 41 to 47.
        addApplicants(41);  // 47 accounts: three pages
        openPage();
        waitForLoads();
        QVERIFY(visibleTexts(page_).contains("1-20 of 47 users"));
        QToolButton *next = nullptr;
        QToolButton *previous = nullptr;
        for (auto *tool : page_->findChildren<QToolButton *>()) {
            // The whole tooltip is compared, so the queue's own paging buttons, such as "Previous
            // approval page", are not picked up.
            if (tool->toolTip() == "Next page") next = tool;
            if (tool->toolTip() == "Previous page") previous = tool;
        }
        QVERIFY(!previous->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        // The second click waits until page 2 has arrived, so that it asks for page 3.
        QTRY_COMPARE(page_->controller()->usersMeta().currentPage, 2);
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_COMPARE(page_->controller()->usersMeta().currentPage, 3);
        QTRY_VERIFY(visibleTexts(page_).contains("41-47 of 47 users"));
        QVERIFY(visibleTexts(page_).contains("Page 3 of 3"));
        QVERIFY(!next->isEnabled());
        QVERIFY(previous->isEnabled());
        // Seeded accounts have never signed in; the citizen has no barangay on this page's view.
        QVERIFY(visibleTexts(page_).contains("--"));
        QVERIFY(visibleTexts(page_).contains("City-wide"));
        // The administrator's account is the last in the list, so its badge appears on the last
        // page.
        QVERIFY(page_->findChild<QWidget *>(QStringLiteral("youBadge")));
    }
};

QTEST_MAIN(TstUsersPage)
#include "tst_users_page.moc"
