# The Debian package (cpack -G DEB): the installed files, the libraries the program links
# found by dpkg-shlibdeps, and the Qt pieces it loads at run time that no link names.
set(CPACK_PACKAGE_NAME kestrane)
set(CPACK_PACKAGE_VENDOR "Les développeurs de Kestrane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "publier des fichiers sur son site web (FTP, FTPS, SFTP)")
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrane envoie des fichiers et des dossiers dans un dossier choisi d'un site web, avec
la progression, le débit et le temps restant, puis copie leurs adresses publiques.
Il garde des profils de connexion (FTP, FTP avec TLS, SFTP), explore et gère le site,
synchronise un dossier local et tient le journal de chaque modification.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KESTRANE_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Les développeurs de Kestrane <kestrane@kestrane.fr>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugins (X11, Wayland) and Qt's French texts are loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
# The keyring is reached through libsecret, which QtKeychain loads when it is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsecret-1-0, gnome-keyring | kwalletmanager")

include(CPack)
