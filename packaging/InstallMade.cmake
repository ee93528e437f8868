# Runs at install time, after the binary and its resources are in place: the desktop entry (which
# names the installed binary), the manual page (from the game's --help and the README's keys) and
# the metadata's screenshot, taken by the installed game.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(game "${prefix}/${DJ_BINDIR}/dicejar")
# A folder of its own for each prefix, so installs side by side do not share one.
string(MD5 place "${prefix}")
set(DJ_WORK "${DJ_WORK}/${place}")
file(REMOVE_RECURSE "${DJ_WORK}")
file(MAKE_DIRECTORY "${DJ_WORK}/data")

set(DJ_INSTALLED_BINARY "${CMAKE_INSTALL_PREFIX}/${DJ_BINDIR}/dicejar")
configure_file("${DJ_PACKAGING}/org.dicejar.DiceJar.desktop.in" "${DJ_WORK}/org.dicejar.DiceJar.desktop" @ONLY)
file(INSTALL "${DJ_WORK}/org.dicejar.DiceJar.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/${DJ_DATADIR}/applications")

find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  execute_process(COMMAND "${Python3_EXECUTABLE}" "${DJ_PACKAGING}/manpage.py" "${game}" "${DJ_README}"
                          "${DJ_VERSION}" "${DJ_RELEASE_DATE}"
                  OUTPUT_FILE "${DJ_WORK}/dicejar.6" RESULT_VARIABLE made)
endif()
if(Python3_FOUND AND made EQUAL 0)
  file(INSTALL "${DJ_WORK}/dicejar.6" DESTINATION "${CMAKE_INSTALL_PREFIX}/${DJ_MANDIR}/man6")
else()
  message(WARNING "dicejar: the manual page could not be made (python3 and the installed game's --help); "
                  "it is left out")
endif()

configure_file("${DJ_PACKAGING}/screenshot-settings.json" "${DJ_WORK}/data/settings.json" COPYONLY)
set(SHOT "${DJ_WORK}/hall.png")
configure_file("${DJ_PACKAGING}/screenshot.script" "${DJ_WORK}/screenshot.script" @ONLY)
execute_process(COMMAND "${game}" --headless --mute --data-dir "${DJ_WORK}/data" --now 1700000000 --seed 3
                        --script "${DJ_WORK}/screenshot.script"
                RESULT_VARIABLE shot ERROR_VARIABLE shotLog)
if(shot EQUAL 0 AND EXISTS "${SHOT}")
  file(INSTALL "${SHOT}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${DJ_DATADIR}/dicejar/screenshots")
else()
  message(WARNING "dicejar: the game could not take the metadata's screenshot (${shot}): ${shotLog}")
endif()
