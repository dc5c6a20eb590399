/*
 * Checks how backend role keys become AppRole values and how RbacPolicy answers permission
 * questions from a role and a list of permission texts. Most tests are tables: a _data method
 * fills rows, and the method of the same name runs once per row, fetching columns by name.
 * Permission rows hold the role fixed to isolate the matching rules, while the role rows combine
 * both inputs. No state is shared between tests.
 */
#include "core/rbac/app_role.h"

#include <QTest>

using namespace tovran;

class RbacPolicyTest : public QObject {
    Q_OBJECT

private slots:
    void fromBackendKey_matchesExactlyAfterTrimming_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<AppRole>("role");
        QTest::newRow("tovran_admin") << "tovran_admin" << AppRole::tovranAdmin;
        QTest::newRow("tovran_staff") << "tovran_staff" << AppRole::tovranStaff;
        QTest::newRow("bdrrm") << "bdrrm" << AppRole::bdrrm;
        // Surrounding whitespace, line breaks included, is dropped before matching. Case is not
        // folded, so the next row's capital letter makes the key unknown.
        QTest::newRow("citizen padded") << "  citizen\n" << AppRole::citizen;
        QTest::newRow("citizen with capital") << "Citizen" << AppRole::unknown;
        QTest::newRow("unknown") << "unknown" << AppRole::unknown;
        // Empty, blank and unrecognised keys give the unknown role rather than an error, so a
        // caller always has a role to build a policy from.
        QTest::newRow("empty") << "" << AppRole::unknown;
        QTest::newRow("blank") << "   " << AppRole::unknown;
        QTest::newRow("label instead of key") << "TOVRAN Staff" << AppRole::unknown;
        QTest::newRow("not in the table") << "super_admin" << AppRole::unknown;
    }
    void fromBackendKey_matchesExactlyAfterTrimming() {
        QFETCH(QString, key);
        QFETCH(AppRole, role);
        QCOMPARE(appRoleFromBackendKey(key), role);
    }

    void roles_carryKeyAndLabel() {
        const QList<AppRole> roles{AppRole::tovranAdmin, AppRole::tovranStaff, AppRole::bdrrm, AppRole::citizen,
                                   AppRole::unknown};
        QStringList keys;
        QStringList labels;
        for (const AppRole role : roles) {
            keys << appRoleBackendKey(role);
            labels << appRoleLabel(role);
            // Each role must survive the trip to its key and back. For the unknown role this
            // proves little, since any unmatched text gives it as well; the key list below pins
            // its text.
            QCOMPARE(appRoleFromBackendKey(appRoleBackendKey(role)), role);
        }
        // The expected lists follow the order of roles above, so a new role needs an entry at the
        // same position in all three.
        QCOMPARE(keys, (QStringList{"tovran_admin", "tovran_staff", "bdrrm", "citizen", "unknown"}));
        QCOMPARE(labels,
                 (QStringList{"TOVRAN Administrator", "TOVRAN Staff", "BDRRM User", "Citizen", "Unknown User"}));
    }

    void hasPermission_grantsExactOrAreaWildcard_data() {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("granted");
        QTest::newRow("exact") << QStringList{"users:manage"} << "users:manage" << true;
        QTest::newRow("stored padded") << QStringList{"  users:manage "} << "users:manage" << true;
        QTest::newRow("asked padded") << QStringList{"users:manage"} << " users:manage\t" << true;
        // The asked text is cut at its first colon to get the area, here \"users\", and holding
        // \"users:*\" then grants every action in it. A bare \"users\" is not a wildcard, as the
        // next row shows.
        QTest::newRow("area wildcard") << QStringList{"users:*"} << "users:manage" << true;
        QTest::newRow("bare area does not grant") << QStringList{"users"} << "users:manage" << false;
        QTest::newRow("other area wildcard") << QStringList{"alerts:*"} << "users:manage" << false;
        QTest::newRow("other action") << QStringList{"users:view"} << "users:manage" << false;
        QTest::newRow("case matters") << QStringList{"Users:*"} << "users:manage" << false;
        // With two colons the area is still just \"reports\", so \"reports:*\" grants this. The
        // row after it holds \"reports:templates:*\", which is neither the asked text nor its area
        // wildcard.
        QTest::newRow("area from first colon") << QStringList{"reports:*"} << "reports:templates:edit" << true;
        QTest::newRow("wildcard not at first colon") << QStringList{"reports:templates:*"}
                                                     << "reports:templates:edit" << false;
        // Without a colon the whole text serves as the area, so \"dashboard\" is granted by
        // \"dashboard:*\".
        QTest::newRow("no colon, whole text wildcard") << QStringList{"dashboard:*"} << "dashboard" << true;
        QTest::newRow("no colon, exact") << QStringList{"dashboard"} << "dashboard" << true;
        QTest::newRow("blank asked") << QStringList{"users:*", ""} << "   " << false;
        // An empty question has an empty area, whose wildcard would be exactly the \":*\" held
        // here. The answer must still be no, so emptiness has to be ruled out before matching.
        QTest::newRow("empty asked") << QStringList{":*"} << "" << false;
        QTest::newRow("none held") << QStringList{} << "users:manage" << false;
    }
    void hasPermission_grantsExactOrAreaWildcard() {
        QFETCH(QStringList, permissions);
        QFETCH(QString, asked);
        QFETCH(bool, granted);
        // The role is the same in every row, so the permission list alone decides the result.
        QCOMPARE(RbacPolicy(AppRole::citizen, permissions).hasPermission(asked), granted);
    }

    void policy_keepsTrimmedNonEmptyPermissions() {
        // Stored permissions are trimmed, and those left empty are dropped: four texts go in and
        // two remain. The result is compared as a set, so order carries no meaning.
        const RbacPolicy policy(AppRole::bdrrm, {" users:manage ", "", "   ", "alerts:view"});
        QCOMPARE(policy.permissions(), (QSet<QString>{"users:manage", "alerts:view"}));
    }

    void questions_followRoleAndPermissions_data() {
        QTest::addColumn<AppRole>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("isTovranAdmin");
        QTest::addColumn<bool>("isTovranUser");
        QTest::addColumn<bool>("isBdrrm");
        QTest::addColumn<bool>("isCitizen");
        // Managing users takes both the administrator role and a grant for users:manage, exact or
        // by wildcard. The rows drop one condition at a time: an administrator with only alerts:*
        // is refused, and so is staff holding users:manage.
        QTest::addColumn<bool>("canManageUsers");
        QTest::newRow("admin with users:manage")
            << AppRole::tovranAdmin << QStringList{"users:manage"} << true << true << false << false << true;
        QTest::newRow("admin with users:*")
            << AppRole::tovranAdmin << QStringList{"users:*"} << true << true << false << false << true;
        QTest::newRow("admin without users permission")
            << AppRole::tovranAdmin << QStringList{"alerts:*"} << true << true << false << false << false;
        QTest::newRow("staff with users:manage")
            << AppRole::tovranStaff << QStringList{"users:manage"} << false << true << false << false << false;
        QTest::newRow("bdrrm with users:*")
            << AppRole::bdrrm << QStringList{"users:*"} << false << false << true << false << false;
        QTest::newRow("citizen") << AppRole::citizen << QStringList{} << false << false << false << true << false;
        // A permission without a recognised role answers no to every question in the table.
        QTest::newRow("unknown with users:manage")
            << AppRole::unknown << QStringList{"users:manage"} << false << false << false << false << false;
    }
    void questions_followRoleAndPermissions() {
        QFETCH(AppRole, role);
        QFETCH(QStringList, permissions);
        QFETCH(bool, isTovranAdmin);
        QFETCH(bool, isTovranUser);
        QFETCH(bool, isBdrrm);
        QFETCH(bool, isCitizen);
        QFETCH(bool, canManageUsers);
        const RbacPolicy policy(role, permissions);
        QCOMPARE(policy.isTovranAdmin(), isTovranAdmin);
        QCOMPARE(policy.isTovranUser(), isTovranUser);
        // The free function and the policy method must agree: both count administrators and staff
        // as tovran users, and no other role.
        QCOMPARE(appRoleIsTovranUser(role), isTovranUser);
        QCOMPARE(policy.isBdrrm(), isBdrrm);
        QCOMPARE(policy.isCitizen(), isCitizen);
        QCOMPARE(policy.canManageUsers(), canManageUsers);
    }

    void guest_answersNoToEverything() {
        // A guest is the unknown role with no permissions, so each role question and each
        // permission check comes out false.
        const RbacPolicy guest = RbacPolicy::guest();
        QCOMPARE(guest.role(), AppRole::unknown);
        QVERIFY(guest.permissions().isEmpty());
        QVERIFY(!guest.isTovranAdmin());
        QVERIFY(!guest.isTovranUser());
        QVERIFY(!guest.isBdrrm());
        QVERIFY(!guest.isCitizen());
        QVERIFY(!guest.canManageUsers());
        QVERIFY(!guest.hasPermission(QStringLiteral("users:manage")));
    }
};

QTEST_GUILESS_MAIN(RbacPolicyTest)
#include "tst_rbac_policy.moc"
