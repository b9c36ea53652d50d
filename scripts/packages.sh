# SPDX-License-Identifier: GPL-3.0-or-later
# Package lists shared by ./run and ./test.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libsqlite3-dev
                qt6-translations-l10n qt6-qpa-plugins libhunspell-dev hunspell-de-de hunspell-en-us
                hunspell-en-gb hunspell-fr hunspell-es hunspell-it
                libespeak-ng-dev libsndfile1-dev qt6-multimedia-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang libclang-rt-14-dev
               at-spi2-core dbus dbus-x11 python3-pyatspi desktop-file-utils appstream man-db
               poppler-utils libreoffice-writer-nogui sox)
