# Copies the data folders into the installation folder (DIST), leaving out the
# placeholders that keep empty folders in git: every file of Music\ is music.
# Help\ holds only the compiled help files (see help.cmake), not their sources.
foreach(folder Language Music)
  file(MAKE_DIRECTORY ${DIST}/${folder})
  file(COPY ${SRC}/${folder}/ DESTINATION ${DIST}/${folder} PATTERN ".keep" EXCLUDE)
endforeach()
file(MAKE_DIRECTORY ${DIST}/Music/Info ${DIST}/Help)
