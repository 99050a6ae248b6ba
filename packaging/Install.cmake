# Installing: the three programs side by side in bin (velmark and lbxtool run the
# seqconv beside them), the manual pages, the read-me and the licence; and the
# Debian package that scripts/package.sh makes of the same rules with CPack.
include(GNUInstallDirs)

set(VELMARK_MAINTAINER "The velmark authors <velmark-authors@example.org>")
option(VELMARK_DEBIAN_LAYOUT
  "Install the licence as a Debian copyright file, with a changelog (scripts/package.sh)" OFF)

# One version, the project's: printed by lbxtool --version, shown in the manual
# pages and the package.
configure_file(${PROJECT_SOURCE_DIR}/packaging/VelmarkVersion.h.in
  ${PROJECT_BINARY_DIR}/generated/VelmarkVersion.h @ONLY)
add_library(velmark_version INTERFACE)
target_include_directories(velmark_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
target_link_libraries(lbxtool PRIVATE velmark_version)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS velmark seqconv lbxtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Gzips File beside itself as Debian wants it (-9n: no name or time stamp, so the
# same text gives the same bytes). Done when CMake runs, so that installing needs
# no build step; configure_file rewrites File only when its text changes.
function(velmark_gzip File)
  if(${File} IS_NEWER_THAN ${File}.gz)
    execute_process(COMMAND gzip -9nc ${File} OUTPUT_FILE ${File}.gz COMMAND_ERROR_IS_FATAL ANY)
  endif()
endfunction()

# The manual pages, with the version filled in.
foreach(page velmark seqconv lbxtool)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  velmark_gzip(${PROJECT_BINARY_DIR}/man/${page}.1)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(NOT VELMARK_DEBIAN_LAYOUT)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  # The licence in Debian's machine-readable copyright format, made from LICENSE:
  # its copyright line, then its text behind "License: Expat" (the name Debian
  # gives the MIT licence), every line indented and empty ones as " .".
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE holders REGEX "^Copyright")
  string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" holders "${holders}")
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX REPLACE "^.*Copyright[^\n]*\n+" "" licence "${licence}")
  string(STRIP "${licence}" licence)
  string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REPLACE "\n" "\n " licence "${licence}")
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n\n"
    "Files: *\nCopyright: ${holders}\nLicense: Expat\n ${licence}\n")
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
  velmark_gzip(${PROJECT_BINARY_DIR}/packaging/changelog)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # A static seqconv is what lintian reports; the override gives the measured reason.
  # A static PIE has no interpreter and needs no library, which lintian takes for
  # a shared library that does not name the C library.
  if(SEQCONV_STATIC)
    if(SEQCONV_STATIC STREQUAL "-static-pie")
      set(SEQCONV_LINTIAN_TAG shared-library-lacks-prerequisites)
      set(SEQCONV_LINTIAN_WHY "It is a\n# static PIE, which lintian takes for a shared library without the C library.")
    else()
      set(SEQCONV_LINTIAN_TAG statically-linked-binary)
      set(SEQCONV_LINTIAN_WHY "")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/packaging/lintian-overrides.in
      ${PROJECT_BINARY_DIR}/packaging/lintian-overrides @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME})
  endif()
endif()

# The Debian package: scripts/package.sh runs cpack in its own build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the velmark authors")
set(CPACK_PACKAGE_CONTACT "${VELMARK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "extract and convert LBX archives of an MS-DOS era game")
# CPack puts the summary in front as the synopsis line.
set(CPACK_PACKAGE_DESCRIPTION "velmark writes every entry of an LBX resource archive to a file of its own
and converts what it recognises on the way: pictures to BMP frames, the
terrain tiles to BMP files and a numbered sheet, record tables to text
listings, VOC sounds to WAV files and XMI music to Standard MIDI files.
seqconv converts XMI music on its own. lbxtool lists archives, extracts them
into a folder of one's choice on every core, writes PNG and GIF pictures,
sprite sheets, songs as audio and a gallery page, and packs an extracted
folder back into an archive.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the terrain sheet's labels need a narrow
# sans face, found through fontconfig.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-liberation")
if(VELMARK_MEDIA)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont")  # lbxtool --audio's default
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
