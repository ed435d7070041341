# SPDX-License-Identifier: GPL-3.0-or-later
# Installation and the Debian package.
#
# Installed layout (relative to the prefix, /usr for the package):
#   bin/tiv-purlex                                  the command: hands an action to the
#                                                   running instance, or loads the program
#   libexec/tiv-purlex/tiv-purlex.so                the program
#   share/tiv-purlex/Info.plist                     read by the program for its version
#   share/tiv-purlex/autostart/tiv-purlex.desktop   login entry as the tray's "start at login"
#                                                   writes it (not enabled for anyone)
#   share/applications/<id>.desktop                 application menu entry
#   share/metainfo/<id>.metainfo.xml                AppStream description for software centres
#   share/icons/hicolor/{48x48,128x128,256x256,scalable}/apps/<id>.{png,svg}
#   share/man/man1/tiv-purlex.1.gz                  manual page, in French
#   share/man/{en,de}/man1/tiv-purlex.1.gz          ... in English and German
#   share/doc/tiv-purlex/copyright                  licence, in Debian's machine-readable format
#   share/doc/tiv-purlex/changelog.Debian.gz        the package's change log
# <id> is the application identifier, com.morvanesoftware.purlex.
#
# The program finds its data in ../share/tiv-purlex beside its own folder, as in the build tree,
# so the installation can live under any prefix. Its pictures and translations are compiled in.
#
# Package: cpack -G DEB in the build folder writes tiv-purlex_<version>-1_<arch>.deb.

include(GNUInstallDirs)

set(TIV_APP_ID "com.morvanesoftware.purlex")
set(TIV_DEB_MAINTAINER "Morvane Software <packages@morvanesoftware.com>" CACHE STRING
    "Maintainer field of the Debian package (\"Name <address>\")")
# Debian wants an address with the name; a value without one (as older build trees cached it)
# gives way to the default.
if(NOT TIV_DEB_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
    message(STATUS "TIV_DEB_MAINTAINER \"${TIV_DEB_MAINTAINER}\" has no address: using the default")
    set(TIV_DEB_MAINTAINER "Morvane Software <packages@morvanesoftware.com>" CACHE STRING
        "Maintainer field of the Debian package (\"Name <address>\")" FORCE)
endif()

# The program finds its data relative to itself, so bin/ and share/ keep their places.
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
    message(FATAL_ERROR "the program finds its data in ../${TIV_DATA_SUBDIR}: install with the "
                        "default CMAKE_INSTALL_BINDIR (bin) and CMAKE_INSTALL_DATADIR (share)")
endif()

# The program links only system libraries, so it needs no run path (Qt's project setup would
# otherwise ask for $ORIGIN ones).
set_target_properties(tiv-purlex tiv-purlex-program PROPERTIES INSTALL_RPATH "")
install(TARGETS tiv-purlex RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The program itself, which bin/tiv-purlex loads from ../libexec/tiv-purlex.
install(TARGETS tiv-purlex-program LIBRARY DESTINATION libexec/tiv-purlex)
install(FILES "${TIV_BUILD_DATA_DIR}/Info.plist" DESTINATION "${TIV_DATA_SUBDIR}")

# Manual page and the package's documentation, compressed the way Debian wants them (gzip -9n:
# no name or time stamp inside, so the package builds the same every time).
set(TIV_DEB_VERSION "${TIV_PACKAGE_VERSION}-1")
set(tiv_packaging_dir "${CMAKE_BINARY_DIR}/packaging")
function(tiv_gzip input output)
    execute_process(COMMAND gzip -9nc INPUT_FILE "${input}" OUTPUT_FILE "${output}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${input} failed")
    endif()
endfunction()
# The manual page speaks the interface's languages. man picks the page of the reader's locale
# (LC_MESSAGES, LANG) and falls back to man1, which is French, as the program is where the
# reader's languages are none of its own.
foreach(language IN ITEMS fr en de)
    set(tiv_man_source "${CMAKE_CURRENT_LIST_DIR}/../resources/man/tiv-purlex.${language}.1.in")
    if(language STREQUAL "en")
        set(tiv_man_source "${CMAKE_CURRENT_LIST_DIR}/../resources/man/tiv-purlex.1.in")
    endif()
    configure_file("${tiv_man_source}" "${tiv_packaging_dir}/${language}/tiv-purlex.1" @ONLY)
    tiv_gzip("${tiv_packaging_dir}/${language}/tiv-purlex.1"
             "${tiv_packaging_dir}/${language}/tiv-purlex.1.gz")
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/../resources/debian/changelog.in"
               "${tiv_packaging_dir}/changelog.Debian" @ONLY)
tiv_gzip("${tiv_packaging_dir}/changelog.Debian" "${tiv_packaging_dir}/changelog.Debian.gz")
install(FILES "${tiv_packaging_dir}/fr/tiv-purlex.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${tiv_packaging_dir}/en/tiv-purlex.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/en/man1")
install(FILES "${tiv_packaging_dir}/de/tiv-purlex.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/de/man1")
install(FILES "${CMAKE_CURRENT_LIST_DIR}/../resources/debian/copyright"
              "${tiv_packaging_dir}/changelog.Debian.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tiv-purlex")

# Desktop integration.
set(tiv_desktop_dir "${CMAKE_CURRENT_LIST_DIR}/../resources/desktop")
set(tiv_icons_dir "${CMAKE_CURRENT_LIST_DIR}/../resources/icons")
install(FILES "${tiv_desktop_dir}/${TIV_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
configure_file("${tiv_desktop_dir}/${TIV_APP_ID}.metainfo.xml.in"
               "${tiv_packaging_dir}/${TIV_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${tiv_packaging_dir}/${TIV_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${tiv_desktop_dir}/tiv-purlex-autostart.desktop"
        DESTINATION "${TIV_DATA_SUBDIR}/autostart" RENAME tiv-purlex.desktop)
foreach(size IN ITEMS 48 128 256)
    install(FILES "${tiv_icons_dir}/tiv-purlex-${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME "${TIV_APP_ID}.png")
endforeach()
install(FILES "${tiv_icons_dir}/tiv-purlex.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${TIV_APP_ID}.svg")

# The Debian package. The Qt libraries come from dpkg-shlibdeps, which reads the program's
# dynamic links; on Debian 12 the xcb platform plugin ships inside libqt6gui6, which the program
# links. The icon cache and the menu are refreshed by the triggers of hicolor-icon-theme and
# desktop-file-utils, so the package needs no maintainer scripts.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tiv-purlex")
set(CPACK_PACKAGE_VENDOR "Morvane Software")
set(CPACK_PACKAGE_VERSION "${TIV_PACKAGE_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns styled text on the clipboard into plain text")
# Debian wants the long description in lines shorter than 80 columns; CPack indents each line.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Tiv Purlex puts the text on the clipboard back as one plain-text item,"
       "optionally in upper, lower or title case, when a chosen pair of modifier"
       "keys is pressed. A small translucent panel shows the result. A quick double"
       "press shows fifteen buttons with the user's own texts. It can also convert"
       "every copied text automatically."
       ""
       "It reads the modifier keys from the X server and needs an X11 session or"
       "XWayland.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_RELEASE "1")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TIV_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.morvanesoftware.com/apps/products-purlex/index.html")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (the text area's menu, dialog buttons) in the interface's language, and the
# spelling dictionaries of the three languages the interface speaks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "hunspell-fr, hunspell-en-us, hunspell-de-de")
include(CPack)
