# Installing: the program, its data under share/dravik (it finds them there as well as beside
# itself), a desktop entry, the application icon (SVG and PNGs rendered from it), AppStream
# metadata, a manual page made from --help, and the udev rules that give the logged-in user the
# devices' hidraw nodes.
set(DRAVIK_APP_ID dev.dravik.Dravik)
set(_desktop_out ${CMAKE_BINARY_DIR}/desktop)
set(_icon_svg ${CMAKE_SOURCE_DIR}/data/icons/hicolor/scalable/apps/${DRAVIK_APP_ID}.svg)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(HELP2MAN help2man REQUIRED)

set(_desktop_files)
foreach(size 48 128)
  set(_png ${_desktop_out}/icons/${size}x${size}/${DRAVIK_APP_ID}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_desktop_out}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${_png} ${_icon_svg}
    DEPENDS ${_icon_svg}
    COMMENT "Rendering the ${size} px application icon")
  list(APPEND _desktop_files ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

configure_file(data/desktop/${DRAVIK_APP_ID}.metainfo.xml
  ${_desktop_out}/${DRAVIK_APP_ID}.metainfo.xml @ONLY)

set(_man ${_desktop_out}/dravik.1)
add_custom_command(OUTPUT ${_man}
  COMMAND ${HELP2MAN} --no-info --section 1
    --name "configure a family of gaming mice, keyboards, mouse pads and headsets"
    --output ${_man} $<TARGET_FILE:dravik>
  DEPENDS dravik
  COMMENT "Writing the manual page from --help")
list(APPEND _desktop_files ${_man})
add_custom_target(dravik_desktop ALL DEPENDS ${_desktop_files})

install(TARGETS dravik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The audio chip library goes into the installed program folder's SDK/, where ProgramFolder() finds it.
install(TARGETS osConfLib LIBRARY DESTINATION ${CMAKE_INSTALL_DATADIR}/dravik/SDK)
foreach(dir ${DRAVIK_DATA_DIRS})
  install(DIRECTORY data/${dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/dravik USE_SOURCE_PERMISSIONS)
endforeach()
install(FILES data/desktop/${DRAVIK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The audio companion starts with the user's session (the desktop's autostart; under /etc with
# --prefix /usr); dravik itself never starts it.
install(FILES data/desktop/dev.dravik.DravikAudio.desktop
  DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/xdg/autostart)
install(FILES ${_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_desktop_out}/${DRAVIK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/udev/70-dravik.rules DESTINATION lib/udev/rules.d)
