# What the trust tests check, made by the build with the throw-away material of
# the signing folder: one small program unsigned and signed by each certificate,
# and a catalogue signed with the catalogue key by the publisher's tool.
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
add_custom_command(OUTPUT ${trust_outputs}
  ${trust_commands}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/updater/fixtures/Catalogue.ini ${trust_dir}/
  COMMAND ${TARVEL_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/publish --key ${signing}/catalogue.key
          --sign-file ${trust_dir}/Catalogue.ini
  DEPENDS Sleeper ${CMAKE_CURRENT_SOURCE_DIR}/updater/fixtures/Catalogue.ini ${CMAKE_SOURCE_DIR}/tools/publish
          ${CMAKE_SOURCE_DIR}/cmake/SignFile.cmake
  VERBATIM)
add_custom_target(trust_fixtures DEPENDS ${trust_outputs})

tarvel_test(trust_tests
  SOURCES updater/TrustTest.cpp
  LIBS tarvel_trust bcrypt
  ENVIRONMENT TARVEL_TRUST_FIXTURES=${trust_dir})
add_dependencies(trust_tests trust_fixtures Tarvel Updater TarvelScr)
