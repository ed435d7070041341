# SPDX-License-Identifier: GPL-3.0-or-later
# The version in its every form, from PROJECT_VERSION, TIV_STAGE and TIV_BUILD.
#
#   TIV_BUNDLE_VERSION   major.minor.patch.stage.build, the Info.plist's CFBundleVersion
#   TIV_SHORT_VERSION    major.minor, with .patch only when it is not 0 (as the program reads it)
#   TIV_VERSION_TEXT     "<short> (<build>)": what --version and the about page show, and the
#                        manual page's footer
#   TIV_PACKAGE_VERSION  "<short>+<build>": the upstream part of the Debian version and the
#                        AppStream release; it sorts as the build numbers do within one version
set(TIV_BUNDLE_VERSION "${PROJECT_VERSION}.${TIV_STAGE}.${TIV_BUILD}")
set(TIV_SHORT_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
if(PROJECT_VERSION_PATCH GREATER 0)
    string(APPEND TIV_SHORT_VERSION ".${PROJECT_VERSION_PATCH}")
endif()
set(TIV_VERSION_TEXT "${TIV_SHORT_VERSION} (${TIV_BUILD})")
set(TIV_PACKAGE_VERSION "${TIV_SHORT_VERSION}+${TIV_BUILD}")
