# cmake -DOSSLSIGNCODE=... -DARGS="-certs|c|-key|k" -DFILE=program.exe [-DOUT=copy.exe] -P SignFile.cmake
# Signs FILE (Authenticode, SHA-256) in place, or into OUT. When signing fails the
# unsigned file is removed, so the next build links it again instead of shipping it.
string(REPLACE "|" ";" ARGS "${ARGS}")
if(NOT OUT)
  set(OUT "${FILE}")
endif()
set(signed "${OUT}.signed")
file(REMOVE "${signed}")
execute_process(COMMAND ${OSSLSIGNCODE} sign ${ARGS} -h sha256 -n "Tarvel" -in "${FILE}" -out "${signed}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  file(REMOVE "${signed}" "${OUT}")
  message(FATAL_ERROR "Signing ${FILE} failed:\n${output}")
endif()
file(RENAME "${signed}" "${OUT}")
