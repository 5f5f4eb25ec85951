# The installed layout and the .deb (Linux, with the window).
#
#   /usr/lib/qinglan-soundboard/qinglan_soundboard   the program
#   /usr/lib/qinglan-soundboard/bass.dll             its engine, beside it, so that
#                                                    start-up finds it and writes nothing
#   /usr/bin/qinglan-soundboard                      the command (a link to the program)
#   /usr/share/applications, metainfo, icons/hicolor, doc, man1
#
# The program's folder cannot be written there, so its settings go to the
# user's config folder (settings/program_folders.h). scripts/make-deb.sh runs
# cpack; the package's dependencies are computed by dpkg-shlibdeps from the
# two binaries.
set(SB_PACKAGE_NAME qinglan-soundboard)
set(SB_APP_ID com.example.qinglan.soundboard)  # the desktop entry's and AppStream's id
set(SB_PRIVATE_DIR lib/${SB_PACKAGE_NAME})
set(SB_SCREENSHOT_BASE_URL "https://qinglan.download.example.net/screenshots" CACHE STRING
  "Where docs/page0.png ... page4.png are published, for the AppStream screenshots")
set(SB_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging/linux)
set(SB_STAGE ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS qinglan_soundboard RUNTIME DESTINATION ${SB_PRIVATE_DIR})
# CPack adds an ldconfig call to postinst/postrm for any shared object under
# /usr/lib/*/ (lintian: maintscript-calls-ldconfig, a warning we keep): it is
# harmless, the private folder is not on the loader's path, and CPack has no
# switch for it.
install(TARGETS bass LIBRARY DESTINATION ${SB_PRIVATE_DIR})
# Relative, so the link holds in the package's staging folder and on the system.
file(MAKE_DIRECTORY ${SB_STAGE})
file(CREATE_LINK ../${SB_PRIVATE_DIR}/qinglan_soundboard ${SB_STAGE}/${SB_PACKAGE_NAME} SYMBOLIC)
install(FILES ${SB_STAGE}/${SB_PACKAGE_NAME} DESTINATION bin)

install(FILES ${SB_PACKAGING_DIR}/${SB_APP_ID}.desktop DESTINATION share/applications)
configure_file(${SB_PACKAGING_DIR}/${SB_APP_ID}.metainfo.xml.in
  ${SB_STAGE}/${SB_APP_ID}.metainfo.xml @ONLY)
install(FILES ${SB_STAGE}/${SB_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size 64x64 256x256)
  install(FILES ${SB_PACKAGING_DIR}/icons/${size}/apps/${SB_PACKAGE_NAME}.png
    DESTINATION share/icons/hicolor/${size}/apps)
endforeach()

# Debian wants the changelog and the manual page compressed, without a time
# stamp inside (-n), so the package's bytes do not depend on the build time.
set(SB_GZIPPED)
foreach(pair "changelog|changelog.gz" "${SB_PACKAGE_NAME}.1|${SB_PACKAGE_NAME}.1.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 in)
  list(GET pair 1 out)
  add_custom_command(OUTPUT ${SB_STAGE}/${out}
    COMMAND gzip -9n -c ${SB_PACKAGING_DIR}/${in} > ${SB_STAGE}/${out}
    DEPENDS ${SB_PACKAGING_DIR}/${in} VERBATIM)
  list(APPEND SB_GZIPPED ${SB_STAGE}/${out})
endforeach()
add_custom_target(sb_package_docs ALL DEPENDS ${SB_GZIPPED})
install(FILES ${SB_PACKAGING_DIR}/copyright ${SB_STAGE}/changelog.gz
  DESTINATION share/doc/${SB_PACKAGE_NAME})
install(FILES ${SB_STAGE}/${SB_PACKAGE_NAME}.1.gz DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SB_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Qinglan Studio")
set(CPACK_PACKAGE_CONTACT "Qinglan Studio <packages@example.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://portal.example.com/")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "soundboard for live-stream hosts
Ninety buttons on three pages play short sound effects built into the
program (laughter, applause, sirens, jingles, comic lines), one at a time.
F3 and F5 to F9 play six of them from any application, F4 stops and F10
hides or shows the window. The effects go to the sound output picked in
the window, so that they reach the stream's mix.")
# Libraries the binaries link: computed by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by name at run time, so no tool can find it: a font with the
# captions' Chinese characters.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
