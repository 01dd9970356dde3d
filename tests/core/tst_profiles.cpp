// Connection profiles in the settings file: loading, saving, listing, name rules, the one-time
// password conversion and what the editor saves.
#include "TestDataFolder.h"
#include "app/AppPaths.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/ProfileEditorFields.h"
#include "profiles/ProfileStore.h"
#include "remote/FtpControl.h"
#include "scrambling/PasswordCodec.h"
#include "settings/Settings.h"
#include "site/SiteCache.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Replaces the whole settings file with the given bytes, so a test starts from a file in an exact
// state; WriteOnly truncates whatever was there.
void WriteFile(const QByteArray& text) {
    QFile file(SettingsPath());
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

// The keys of a section, in file order.
QStringList KeysOf(const QString& section) {
    QStringList keys;
    bool inside = false;
    // Splits the raw file on line feeds and, for each line holding "=", takes the text before the
    // first "=" as the key.
    for (const QString& line : QString::fromUtf8(SettingsFileBytes()).split(u'\n')) {
        // Each section header turns collection on only when it names exactly this section, so the
        // next header switches it off; keys of a section that appears twice are all gathered.
        if (line.startsWith(u'['))
            inside = line == u'[' + section + u']';
        else if (inside && line.contains(u'='))
            keys.append(line.section(u'=', 0, 0));
    }
    return keys;
}

} // namespace

class TestProfiles : public QObject {
    Q_OBJECT
private:
    // Holds a fresh data folder per test row. init replaces it, which deletes the previous folder
    // and its settings file.
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    // QtTest calls init before every test function and before each data row, so no test sees
    // another's settings.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // KESTRANE_HOME must be set before InitAppPaths runs; siteCacheFile shows that the paths
        // then fall inside this folder.
        qputenv("KESTRANE_HOME", m_dir->path().toUtf8());
        InitAppPaths();
    }

    // What "Protocole=" means: none is plain FTP, as every profile meant before; an unknown
    // value is never weaker than TLS.
    void storedProtocol_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << QString() << int(RemoteProtocol::Ftp);
        QTest::newRow("FTP") << u"FTP"_s << int(RemoteProtocol::Ftp);
        // Blanks around the value and its letter case are ignored.
        QTest::newRow("explicit, any case") << u" ftpes "_s << int(RemoteProtocol::FtpExplicitTls);
        QTest::newRow("implicit") << u"FTPS"_s << int(RemoteProtocol::FtpImplicitTls);
        QTest::newRow("SFTP") << u"SFTP"_s << int(RemoteProtocol::Sftp);
        // An unrecognised value falls to explicit TLS rather than to plain FTP.
        QTest::newRow("a typo") << u"FTPSE"_s << int(RemoteProtocol::FtpExplicitTls);
    }
    void storedProtocol() {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        const auto protocol = static_cast<RemoteProtocol>(expected);
        // The "missing" row writes nothing, so the key is truly absent rather than empty.
        if (!stored.isNull())
            WriteSetting(u"Site"_s, u"Protocole"_s, stored);
        WriteSetting(u"Site"_s, u"Serveur"_s, u"ftp.example.fr"_s);
        ConnectionProfile profile;
        profile.name = u"Site"_s;
        LoadProfile(profile);
        QCOMPARE(profile.protocol, protocol);
        // Saving stores ProtocolKey of the protocol that was read, so an odd spelling such as "
        // ftpes " or the typo does not survive a save, and SettingsOf carries the same protocol.
        SaveProfile(profile);
        QCOMPARE(ReadSetting(u"Site"_s, u"Protocole"_s), ProtocolKey(protocol));
        QCOMPARE(SettingsOf(profile).protocol, protocol);
    }

    void saveAndLoadRoundTrip() {
        ConnectionProfile saved;
        saved.name = u"Mon Site"_s;
        saved.server = u"ftp.example.fr"_s;
        saved.port = 2121;
        saved.login = u" moi "_s;
        saved.password = u"p@ss é"_s;
        saved.subdomain = u"blog"_s;
        saved.publicAddress = u"http://example.fr"_s;
        saved.fullPaths = true;
        saved.destination = u"/www/images"_s;
        saved.description = u"ligne 1\nligne 2\nligne 3"_s;
        saved.transferMode = 1;
        saved.timeZoneOn = true;
        saved.timeZoneOffset = -5;
        SaveProfile(saved);

        // Saving a profile also makes it the current one, recorded as Profil= in the [Profil
        // standard] section.
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Profil"_s), u"Mon Site"_s);
        // Keys come in this fixed order; the editor's order, checked in editorSavesInItsOrder,
        // differs.
        QCOMPARE(KeysOf(u"Mon Site"_s),
                 (QStringList{u"Serveur"_s, u"PortFTP"_s, u"Login"_s, u"Password"_s, u"SDomain"_s,
                              u"Publique"_s, u"NomComplet"_s, u"Destination"_s, u"Description"_s,
                              u"TransfertMode"_s, u"FuseauHoraire"_s, u"Protocole"_s}));
        // Line feeds in the description are stored as "~", which keeps it on one line of the file.
        QVERIFY(SettingsFileBytes().contains("Description=ligne 1~ligne 2~ligne 3"));
        // A login with outer blanks is quoted so that the blanks survive, and it loads back
        // untrimmed.
        QVERIFY(SettingsFileBytes().contains("Login=\" moi \""));
        // The password never appears in plain text, yet it loads back equal.
        QVERIFY(!SettingsFileBytes().contains("p@ss"));

        ConnectionProfile loaded;
        loaded.name = u"Mon Site"_s;
        LoadProfile(loaded);
        QCOMPARE(loaded.server, saved.server);
        QCOMPARE(loaded.port, 2121);
        QCOMPARE(loaded.login, u" moi "_s);
        QCOMPARE(loaded.password, saved.password);
        QCOMPARE(loaded.description, saved.description);
        QCOMPARE(loaded.transferMode, 1);
        QCOMPARE(loaded.timeZoneOffset, -5);
        QVERIFY(loaded.fullPaths);
        // A subdomain is shown in brackets, then a blank, then login@server; with the login " moi
        // " that makes two blanks. Without a subdomain the bracket part and its blank go.
        QCOMPARE(AccountLabel(loaded), u"[blog]  moi @ftp.example.fr"_s);
        loaded.subdomain.clear();
        QCOMPARE(AccountLabel(loaded), u" moi @ftp.example.fr"_s);
    }

    // A public address stored with a final "/" (the Windows version, a hand edit) is read
    // without it, so that no address made from it doubles the slash.
    void publicAddressIsTidiedWhenRead() {
        WriteSetting(u"Mon Site"_s, u"Serveur"_s, u"ftp.example.fr"_s);
        // Both the blank after the slash and the slash itself are gone once the value is read.
        WriteSetting(u"Mon Site"_s, u"Publique"_s, u"http://example.fr/ "_s);
        ConnectionProfile loaded;
        loaded.name = u"Mon Site"_s;
        LoadProfile(loaded);
        QCOMPARE(loaded.publicAddress, u"http://example.fr"_s);
    }

    void timeZoneField_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("offset");
        // Here a null string is passed to WriteSetting, unlike storedProtocol, which skips the
        // write. A missing or unparsable value leaves the adjustment on with offset 0; only "N/A"
        // turns it off.
        QTest::newRow("missing") << QString() << true << 0;
        QTest::newRow("N/A") << u"N/A"_s << false << 0;
        QTest::newRow("offset") << u"-5"_s << true << -5;
        QTest::newRow("junk") << u"abc"_s << true << 0;
    }
    void timeZoneField() {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        QFETCH(int, offset);
        WriteSetting(u"P"_s, u"FuseauHoraire"_s, stored);
        WriteSetting(u"P"_s, u"Serveur"_s, u"s"_s);
        ConnectionProfile profile;
        profile.name = u"P"_s;
        LoadProfile(profile);
        QCOMPARE(profile.timeZoneOn, on);
        QCOMPARE(profile.timeZoneOffset, offset);
    }

    // An empty data folder still lists the standard profile and names it current.
    void listingSkipsPlacementSections() {
        QCOMPARE(ListProfileNames(), QStringList{u"Profil standard"_s});
        QCOMPARE(StoredCurrentProfileName(), u"Profil standard"_s);
        // Only sections starting with "Prm_" in that exact case are placement sections;
        // "prm_maison" is a profile.
        WriteFile("[Prm_Kestrane]\nLeft=1\n[Zeta]\nServeur=z\n[prm_maison]\nServeur=m\n"
                  "[Profil standard]\nProfil=Zeta\n");
        // Names come in file order, not sorted, and the current name is read from Profil= under
        // [Profil standard].
        QCOMPARE(ListProfileNames(),
                 (QStringList{u"Zeta"_s, u"prm_maison"_s, u"Profil standard"_s}));
        QCOMPARE(StoredCurrentProfileName(), u"Zeta"_s);
    }

    void passwordsOfAnOldFileAreConvertedOnce() {
        // Passwords are stored quoted or bare, the way an older file held them, and are encoded in
        // place; an empty one stays empty.
        WriteFile("[Profil standard]\nLogin=\"a\"\nPassword=\"secret123\"\n"
                  "[Autre]\nPassword=\"\"\n[Troisième]\nPassword=abc\n");
        ConvertStoredPasswordsOnce();
        // The same plain password yields the same stored text: editorSavesInItsOrder expects this
        // value for secret123 too.
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Password"_s), u"ECC801270B58B2633D"_s);
        QCOMPARE(ReadSetting(u"Autre"_s, u"Password"_s), QString());
        QCOMPARE(DecodePassword(ReadSetting(u"Troisième"_s, u"Password"_s)), u"abc"_s);
        // A CryptagePW marker is written in the standard section, and the second call leaves the
        // stored value as it was.
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"CryptagePW"_s), u"-1"_s);
        ConvertStoredPasswordsOnce(); // a second start changes nothing
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Password"_s), u"ECC801270B58B2633D"_s);
    }

    // A profile is saved, renamed or deleted in one replacement of the file: a crash between
    // two writes can never leave it half written or lost.
    void eachProfileChangeIsOneWrite() {
        ConnectionProfile profile;
        profile.name = u"Site"_s;
        profile.server = u"ftp.site.fr"_s;
        profile.login = u"moi"_s;
        profile.password = u"secret"_s;
        profile.description = u"une\ndeux"_s;
        // SettingsFileWrites counts the writes of the settings file; each change below must add
        // exactly one.
        const auto writes = [] {
            return SettingsFileWrites();
        };

        quint64 before = writes();
        SaveProfile(profile);
        QCOMPARE(writes(), before + 1);

        before = writes();
        ConnectionProfile renamed = profile;
        renamed.name = u"Autre site"_s;
        // Renaming moves every value, including the encoded password and the description. It drops
        // the old section and carries the current-profile mark to the new name.
        RenameStoredProfile(profile.name, renamed);
        QCOMPARE(writes(), before + 1);
        QVERIFY(!ListProfileNames().contains(u"Site"_s));
        ConnectionProfile loaded;
        loaded.name = u"Autre site"_s;
        LoadProfile(loaded);
        QCOMPARE(loaded.server, u"ftp.site.fr"_s);
        QCOMPARE(loaded.password, u"secret"_s);
        QCOMPARE(loaded.description, u"une\ndeux"_s);
        QCOMPARE(StoredCurrentProfileName(), u"Autre site"_s);

        before = writes();
        ProfileEditorFields fields;
        fields.server = u"ftp.neuf.fr"_s;
        fields.login = u"lui"_s;
        fields.password = u"p"_s;
        // Saving editor fields into an existing profile is also a single write.
        SaveEditorFields(u"Autre site"_s, fields);
        QCOMPARE(writes(), before + 1);

        before = writes();
        DeleteStoredProfile(u"Autre site"_s);
        QCOMPARE(writes(), before + 1);
        // Deleting the last user profile leaves only the standard one listed.
        QCOMPARE(ListProfileNames(), QStringList{u"Profil standard"_s});

        WriteFile("[A]\nPassword=\"a\"\n[B]\nPassword=\"b\"\n");
        before = writes();
        // Converting the passwords of two sections is one write, not one per section.
        ConvertStoredPasswordsOnce();
        QCOMPARE(writes(), before + 1);
        QCOMPARE(DecodePassword(ReadSetting(u"B"_s, u"Password"_s)), u"b"_s);
    }

    void quotedProfileNameIsRestored() {
        ConnectionProfile profile;
        // Values such as logins are written quoted. A name that itself starts and ends with a
        // quote must therefore come back with both quotes: as the current name, in the list, and
        // when loading.
        profile.name = u"\"o\""_s;
        profile.server = u"ftp.o.fr"_s;
        SaveProfile(profile);
        QCOMPARE(StoredCurrentProfileName(), u"\"o\""_s);
        QVERIFY(ListProfileNames().contains(u"\"o\""_s));
        ConnectionProfile loaded;
        loaded.name = StoredCurrentProfileName();
        LoadProfile(loaded);
        QCOMPARE(loaded.server, u"ftp.o.fr"_s);
    }

    // A settings file that cannot be read is not "converted" into an empty one.
    void unreadableFileIsNotConverted() {
        // A folder at the settings path makes the file unreadable.
        QVERIFY(QDir().mkdir(SettingsPath()));
        ConvertStoredPasswordsOnce();
        // Conversion neither replaces the folder with a new file nor stays silent:
        // SettingsReadProblem reports the failure.
        QVERIFY(QFileInfo(SettingsPath()).isDir());
        QVERIFY(!SettingsReadProblem().isEmpty());
    }

    // CapitalizeFirst upper-cases only the first letter, accented ones included. Names starting
    // with "Prm_" are forbidden, but that check is case-sensitive, so "PRM_x" passes. The
    // comparison with existing names is case-sensitive too: "BUREAU" is accepted beside "Bureau".
    void nameRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("check");
        const int ok = int(ProfileNameCheck::Accepted);
        const int forbidden = int(ProfileNameCheck::Forbidden);
        const int exists = int(ProfileNameCheck::Exists);
        QTest::newRow("lower case") << u"maison"_s << u"Maison"_s << ok;
        QTest::newRow("accent") << u"été"_s << u"Été"_s << ok;
        QTest::newRow("prm_ lower case") << u"prm_x"_s << u"Prm_x"_s << forbidden;
        QTest::newRow("Prm_") << u"Prm_Kestrane"_s << u"Prm_Kestrane"_s << forbidden;
        QTest::newRow("PRM_") << u"PRM_x"_s << u"PRM_x"_s << ok;
        QTest::newRow("existing") << u"bureau"_s << u"Bureau"_s << exists;
        QTest::newRow("other letter case") << u"BUREAU"_s << u"BUREAU"_s << ok;
        QTest::newRow("standard") << u"profil standard"_s << u"Profil standard"_s << exists;
    }
    void nameRules() {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(int, check);
        QCOMPARE(CapitalizeFirst(typed), name);
        // The check is made on the capitalized name, against this list of existing profiles.
        QCOMPARE(int(CheckProfileName(name, {u"Profil standard"_s, u"Bureau"_s})), check);
    }

    void editorSavesInItsOrder() {
        ProfileEditorFields fields;
        fields.server = u" ftp.example.fr "_s;
        fields.login = u" moi "_s;
        fields.password = u"secret123"_s;
        fields.port = u" 21 "_s;
        // A null subdomain writes no SDomain key at all, as the expected key list shows.
        fields.subdomain = QString();
        fields.publicAddress = u"http://example.fr"_s;
        fields.fullPaths = false;
        fields.description = u"a\nb"_s;
        fields.timeZoneEntry = u"GMT-5"_s;
        fields.passive = false;
        SaveEditorFields(u"P"_s, fields);
        // The editor writes Login and Password before PortFTP, and TransfertMode after
        // FuseauHoraire, unlike SaveProfile.
        QCOMPARE(KeysOf(u"P"_s),
                 (QStringList{u"Serveur"_s, u"Login"_s, u"Password"_s, u"PortFTP"_s, u"Publique"_s,
                              u"NomComplet"_s, u"Description"_s, u"FuseauHoraire"_s,
                              u"TransfertMode"_s, u"Protocole"_s}));
        // Server and login are trimmed here, unlike in SaveProfile, and the password is stored
        // encoded.
        QCOMPARE(ReadSetting(u"P"_s, u"Serveur"_s), u"ftp.example.fr"_s);
        QVERIFY(SettingsFileBytes().contains("Login=\"moi\""));
        QVERIFY(SettingsFileBytes().contains("Password=\"ECC801270B58B2633D\""));
        QCOMPARE(ReadSetting(u"P"_s, u"Description"_s), u"a~b"_s);
        // The time-zone entry "GMT-5" is stored as its offset alone.
        QCOMPARE(ReadSetting(u"P"_s, u"FuseauHoraire"_s), u"-5"_s);
        // With passive set to false, TransfertMode is stored as 1.
        QCOMPARE(ReadSetting(u"P"_s, u"TransfertMode"_s), u"1"_s);

        fields.timeZoneEntry = u"Pas d'ajustement"_s;
        SaveEditorFields(u"P"_s, fields);
        // The no-adjustment entry is stored as N/A, which LoadProfile reads as off.
        QCOMPARE(ReadSetting(u"P"_s, u"FuseauHoraire"_s), u"N/A"_s);
        fields.timeZoneEntry.clear(); // no entry chosen
        SaveEditorFields(u"P"_s, fields);
        // With no entry chosen, offset 0 is written, which loads as on with no shift.
        QCOMPARE(ReadSetting(u"P"_s, u"FuseauHoraire"_s), u"0"_s);
    }

    void timeZoneEntries() {
        const QStringList entries = TimeZoneEntries();
        // There are 27 entries: the no-adjustment one, then GMT-12 to GMT+13 in steps of one hour.
        QCOMPARE(entries.size(), 27);
        QCOMPARE(entries.first(), u"Pas d'ajustement"_s);
        QCOMPARE(entries[1], u"GMT-12"_s);
        QCOMPARE(entries[13], u"GMT+0"_s);
        QCOMPARE(entries.last(), u"GMT+13"_s);
        QCOMPARE(TimeZoneEntryIndex(false, 3), 0);
        // When on, the index is the offset plus 13, so offset 2 gives 15. When off it is 0, and an
        // offset with no entry, such as 20, gives -1.
        QCOMPARE(TimeZoneEntryIndex(true, 2), 15);
        QCOMPARE(TimeZoneEntryIndex(true, 20), -1);
        QCOMPARE(LocalZoneCaption(-5), u"(Heure locale: GMT-5)"_s);
        QCOMPARE(LocalZoneCaption(2), u"(Heure locale: GMT+2)"_s);
    }

    void siteCacheFile() {
        ConnectionProfile profile;
        profile.login = u"moi"_s;
        profile.server = u"ftp.example.fr"_s;
        QCOMPARE(SiteCachePath(profile),
                 QDir::toNativeSeparators(m_dir->filePath(u"moi@ftp.example.fr.sit"_s)));
        profile.login = u"../x"_s; // never outside the data folder
        // The file's folder is compared with the data folder itself, so the path may neither climb
        // out nor go into a subfolder.
        QCOMPARE(QFileInfo(SiteCachePath(profile)).absolutePath(),
                 QDir(m_dir->path()).absolutePath());
        // SiteCacheExists looks at the current profile, which is set here through the reference
        // that CurrentProfile returns.
        CurrentProfile() = profile;
        QVERIFY(!SiteCacheExists());
        // Creating the empty file is enough for it to count as existing.
        QFile(SiteCachePath(profile)).open(QIODevice::WriteOnly);
        QVERIFY(SiteCacheExists());
    }
};

QTEST_GUILESS_MAIN(TestProfiles)
#include "tst_profiles.moc"
