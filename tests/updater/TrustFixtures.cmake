# What the trust tests check, made by the build with the throw-away material of
# the signing folder: one small program unsigned and signed by each certificate,
# and a catalogue signed with the catalogue key by the publisher's tool; and the
# program signed by a certificate that expired at the end of 2020, time-stamped in
# several ways (the stamp's time as Unix seconds: 2019-06-01, 2020-06-01, 2021-06-01).
# Certificates made with the fixtures (make-trust-certificates.sh, in certs/): our
# subject from another key under the trusted root (Rekeyed), and our subject and
# key under a root the tests trust for the current user only (UserRooted), and
# certificates of the trusted root whose distribution point lists them as revoked
# (Revoked), does not list them (Listed) or cannot be read (Offline).
set(trust_dir ${CMAKE_CURRENT_BINARY_DIR}/trust)
set(signing ${TARVEL_TEST_SIGNING_DIR})
set(certs ${trust_dir}/certs)
set(trust_outputs ${trust_dir}/Unsigned.exe ${trust_dir}/Catalogue.ini ${trust_dir}/Catalogue.ini.sig
                  ${certs}/user-root.cer ${certs}/signer.spki.der ${certs}/signer.cer)
set(trust_commands
  COMMAND ${CMAKE_COMMAND} -E make_directory ${trust_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Sleeper> ${trust_dir}/Unsigned.exe
  COMMAND ${TARVEL_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/updater/make-trust-certificates.sh ${signing} ${certs})
foreach(signer
    "Signer|${signing}/signer.crt|${signing}/signer.key"
    "Renewed|${signing}/renewed.crt|${signing}/renewed.key"
    "Other|${signing}/other.crt|${signing}/other.key"
    "Lookalike|${signing}/lookalike.crt|${signing}/lookalike.key"
    "SelfSigned|${signing}/selfsigned.crt|${signing}/selfsigned.key"
    "Rekeyed|${certs}/rekeyed.crt|${certs}/rekeyed.key"
    "UserRooted|${certs}/user-rooted.crt|${signing}/signer.key"
    "Revoked|${certs}/revoked.crt|${certs}/revoked.key"
    "Listed|${certs}/listed.crt|${certs}/listed.key"
    "Offline|${certs}/offline.crt|${certs}/offline.key")
  string(REPLACE "|" ";" signer "${signer}")
  list(GET signer 0 name)
  list(GET signer 1 cert)
  list(GET signer 2 key)
  list(APPEND trust_outputs ${trust_dir}/${name}.exe)
  list(APPEND trust_commands
    COMMAND ${CMAKE_COMMAND} -DOSSLSIGNCODE=${TARVEL_OSSLSIGNCODE}
            "-DARGS=-certs|${cert}|-key|${key}"
            -DFILE=${trust_dir}/Unsigned.exe -DOUT=${trust_dir}/${name}.exe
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
    "LapsedStamped|-certs|${signing}/lapsed.crt|-key|${signing}/lapsed.key|${tsa}|${in_2020}"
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
# stamp signed again, by the authority itself (which must still be accepted, also
# without signed attributes), by a certificate without the time-stamping usage,
# and by the authority over SHA-1 or MD5, with and without signed attributes.
set(restamp ${TARVEL_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/updater/restamp.py ${TARVEL_OSSLSIGNCODE}
            ${trust_dir}/ExpiredStamped.exe)
set(tsa_signer --signer ${signing}/tsa.crt ${signing}/tsa.key)
list(APPEND trust_outputs ${trust_dir}/ExpiredWrongImprint.exe ${trust_dir}/ExpiredRestamped.exe
                          ${trust_dir}/ExpiredStampWithoutUsage.exe
                          ${trust_dir}/ExpiredRestampedNoAttributes.exe
                          ${trust_dir}/ExpiredStampSha1.exe ${trust_dir}/ExpiredStampSha1NoAttributes.exe
                          ${trust_dir}/ExpiredStampMd5NoAttributes.exe)
list(APPEND trust_commands
  COMMAND ${restamp} ${trust_dir}/ExpiredWrongImprint.exe --token-of ${trust_dir}/OtherStamped.exe
  COMMAND ${restamp} ${trust_dir}/ExpiredRestamped.exe ${tsa_signer}
  COMMAND ${restamp} ${trust_dir}/ExpiredStampWithoutUsage.exe --signer ${signing}/tsa-nousage.crt
          ${signing}/tsa-nousage.key
  COMMAND ${restamp} ${trust_dir}/ExpiredRestampedNoAttributes.exe ${tsa_signer} sha256 --no-attributes
  COMMAND ${restamp} ${trust_dir}/ExpiredStampSha1.exe ${tsa_signer} sha1
  COMMAND ${restamp} ${trust_dir}/ExpiredStampSha1NoAttributes.exe ${tsa_signer} sha1 --no-attributes
  COMMAND ${restamp} ${trust_dir}/ExpiredStampMd5NoAttributes.exe ${tsa_signer} md5 --no-attributes)
add_custom_command(OUTPUT ${trust_outputs}
  ${trust_commands}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/updater/fixtures/Catalogue.ini ${trust_dir}/
  COMMAND ${TARVEL_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/publish --key ${signing}/catalogue.key
          --sign-file ${trust_dir}/Catalogue.ini
  DEPENDS Sleeper ${CMAKE_CURRENT_SOURCE_DIR}/updater/fixtures/Catalogue.ini ${CMAKE_SOURCE_DIR}/tools/publish
          ${CMAKE_SOURCE_DIR}/cmake/SignFile.cmake ${CMAKE_CURRENT_SOURCE_DIR}/updater/restamp.py
          ${CMAKE_CURRENT_SOURCE_DIR}/updater/make-trust-certificates.sh
  VERBATIM)
add_custom_target(trust_fixtures DEPENDS ${trust_outputs})

# One program for the trust checks, a source for each of their parts.
tarvel_test(trust_tests
  SOURCES updater/FileHashTest.cpp updater/CatalogueSignatureTest.cpp updater/DerTest.cpp
          updater/TimeStampTest.cpp updater/CertificateChainTest.cpp updater/AuthenticodeTest.cpp
  LIBS tarvel_trust bcrypt crypt32
  ENVIRONMENT TARVEL_TRUST_FIXTURES=${trust_dir})
add_dependencies(trust_tests trust_fixtures Tarvel Updater TarvelScr)
tarvel_test(trust_revocation_tests FRESH_PREFIX
  SOURCES updater/RevocationTest.cpp
  LIBS tarvel_trust
  ENVIRONMENT TARVEL_TRUST_FIXTURES=${trust_dir})
add_dependencies(trust_revocation_tests trust_fixtures)
