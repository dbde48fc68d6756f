# What the trust tests check, made by the build with the throw-away material of
# the signing folder: one small program unsigned and signed by each certificate,
# and a catalogue signed with the catalogue key by the publisher's tool; and the
# program signed by a certificate that expired at the end of 2020, time-stamped in
# several ways (the stamp's time as Unix seconds: 2019-06-01, 2020-06-01, 2021-06-01).
set(trust_dir ${CMAKE_CURRENT_BINARY_DIR}/trust)
set(signing ${TARVEL_TEST_SIGNING_DIR})
set(trust_outputs ${trust_dir}/Unsigned.exe ${trust_dir}/Catalogue.ini ${trust_dir}/Catalogue.ini.sig)
set(trust_commands
  COMMAND ${CMAKE_COMMAND} -E make_directory ${trust_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Sleeper> ${trust_dir}/Unsigned.exe)
foreach(signer Signer Renewed Other Lookalike SelfSigned)
  string(TOLOWER ${signer} base)
  list(APPEND trust_outputs ${trust_dir}/${signer}.exe)
  list(APPEND trust_commands
    COMMAND ${CMAKE_COMMAND} -DOSSLSIGNCODE=${TARVEL_OSSLSIGNCODE}
            "-DARGS=-certs|${signing}/${base}.crt|-key|${signing}/${base}.key"
            -DFILE=${trust_dir}/Unsigned.exe -DOUT=${trust_dir}/${signer}.exe
            -P ${CMAKE_SOURCE_DIR}/cmake/SignFile.cmake)
endforeach()
set(expired "-certs|${signing}/expired.crt|-key|${signing}/expired.key")
set(tsa "-TSA-certs|${signing}/tsa.crt|-TSA-key|${signing}/tsa.key")
set(in_2020 "-TSA-time|1590969600")
foreach(stamp
    "Expired|${expired}"
    "ExpiredStamped|${expired}|${tsa}|${in_2020}"
    "ExpiredStampedEarly|${expired}|${tsa}|-TSA-time|1559347200"
    "ExpiredStampedLate|${expired}|${tsa}|-TSA-time|1622505600"
    "ExpiredUntrustedStamp|${expired}|-TSA-certs|${signing}/tsa-untrusted.crt|-TSA-key|${signing}/tsa-untrusted.key|${in_2020}"
    "StampedRenewed|-certs|${signing}/renewed.crt|-key|${signing}/renewed.key|${tsa}"
    "OtherStamped|-certs|${signing}/other.crt|-key|${signing}/other.key|${tsa}|${in_2020}")
  string(REPLACE "|" ";" stamp "${stamp}")
  list(POP_FRONT stamp name)
  string(REPLACE ";" "|" stamp "${stamp}")
  list(APPEND trust_outputs ${trust_dir}/${name}.exe)
  list(APPEND trust_commands
    COMMAND ${CMAKE_COMMAND} -DOSSLSIGNCODE=${TARVEL_OSSLSIGNCODE} "-DARGS=${stamp}"
            -DFILE=${trust_dir}/Unsigned.exe -DOUT=${trust_dir}/${name}.exe
            -P ${CMAKE_SOURCE_DIR}/cmake/SignFile.cmake)
endforeach()
# Stamps osslsigncode does not make: one made for another signature at the same
# time (another publisher's, whose stamp is sound in itself), and the mid-2020
# stamp signed again, by the authority itself (which must still be accepted) and by
# a certificate without the time-stamping usage.
set(restamp ${TARVEL_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/updater/restamp.py ${TARVEL_OSSLSIGNCODE}
            ${trust_dir}/ExpiredStamped.exe)
list(APPEND trust_outputs ${trust_dir}/ExpiredWrongImprint.exe ${trust_dir}/ExpiredRestamped.exe
                          ${trust_dir}/ExpiredStampWithoutUsage.exe)
list(APPEND trust_commands
  COMMAND ${restamp} ${trust_dir}/ExpiredWrongImprint.exe --token-of ${trust_dir}/OtherStamped.exe
  COMMAND ${restamp} ${trust_dir}/ExpiredRestamped.exe --signer ${signing}/tsa.crt ${signing}/tsa.key
  COMMAND ${restamp} ${trust_dir}/ExpiredStampWithoutUsage.exe --signer ${signing}/tsa-nousage.crt
          ${signing}/tsa-nousage.key)
add_custom_command(OUTPUT ${trust_outputs}
  ${trust_commands}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/updater/fixtures/Catalogue.ini ${trust_dir}/
  COMMAND ${TARVEL_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/publish --key ${signing}/catalogue.key
          --sign-file ${trust_dir}/Catalogue.ini
  DEPENDS Sleeper ${CMAKE_CURRENT_SOURCE_DIR}/updater/fixtures/Catalogue.ini ${CMAKE_SOURCE_DIR}/tools/publish
          ${CMAKE_SOURCE_DIR}/cmake/SignFile.cmake ${CMAKE_CURRENT_SOURCE_DIR}/updater/restamp.py
  VERBATIM)
add_custom_target(trust_fixtures DEPENDS ${trust_outputs})

tarvel_test(trust_tests
  SOURCES updater/TrustTest.cpp
  LIBS tarvel_trust bcrypt
  ENVIRONMENT TARVEL_TRUST_FIXTURES=${trust_dir})
add_dependencies(trust_tests trust_fixtures Tarvel Updater TarvelScr)
