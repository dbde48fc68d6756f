# The code-signing keys a downloaded program may be signed with, compiled into the
# Updater as SHA-256 digests of their DER SubjectPublicKeyInfo (CodeSigningKeys.h):
# the key of the certificate this build is signed with, always, and those of
#
#   TARVEL_CODE_SIGNING_KEYS   a list of 64-digit hex digests: the next key, announced
#                              one release before programs are signed with it
#
# A test build takes its throw-away signer's key and its renewed certificate's
# (standing for the next key). A build without a signing certificate and without
# keys refuses every downloaded program.
set(TARVEL_CODE_SIGNING_KEYS "" CACHE STRING
    "SHA-256 (hex) of each further code-signing key's SubjectPublicKeyInfo that downloads may be signed with")

# tarvel_code_signing_key_hash(certificate password_file out): the hex SHA-256 of
# the public key of a PEM certificate (the first in the file) or of a PFX's own one.
function(tarvel_code_signing_key_hash cert password_file out)
  find_program(TARVEL_OPENSSL openssl REQUIRED)
  if(cert MATCHES "\\.(pfx|p12)$")
    if(password_file)
      set(pass file:${password_file})
    else()
      set(pass pass:)
    endif()
    set(certificate_step COMMAND ${TARVEL_OPENSSL} pkcs12 -in ${cert} -clcerts -nokeys -passin ${pass})
    set(read_step COMMAND ${TARVEL_OPENSSL} x509 -pubkey -noout)
  else()
    set(certificate_step "")
    set(read_step COMMAND ${TARVEL_OPENSSL} x509 -in ${cert} -pubkey -noout)
  endif()
  execute_process(${certificate_step} ${read_step}
                  COMMAND ${TARVEL_OPENSSL} pkey -pubin -outform DER
                  COMMAND ${TARVEL_OPENSSL} dgst -sha256 -r
                  OUTPUT_VARIABLE digest RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0 OR NOT digest MATCHES "^([0-9a-f]+) ")
    message(FATAL_ERROR "Cannot read the public key of ${cert}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

set(code_signing_keys "")
if(TARVEL_TEST_SIGNING)
  foreach(cert signer renewed)
    tarvel_code_signing_key_hash(${TARVEL_TEST_SIGNING_DIR}/${cert}.crt "" digest)
    list(APPEND code_signing_keys ${digest})
  endforeach()
elseif(signing_cert)
  tarvel_code_signing_key_hash("${signing_cert}" "${TARVEL_SIGNING_PASSWORD_FILE}" digest)
  list(APPEND code_signing_keys ${digest})
endif()
if(NOT TARVEL_TEST_SIGNING)
  foreach(key IN LISTS TARVEL_CODE_SIGNING_KEYS)
    string(TOLOWER "${key}" key)
    if(NOT key MATCHES "^[0-9a-f]+$")
      message(FATAL_ERROR "TARVEL_CODE_SIGNING_KEYS holds ${key}, which is not hex digits")
    endif()
    string(LENGTH "${key}" key_length)
    if(NOT key_length EQUAL 64)
      message(FATAL_ERROR "TARVEL_CODE_SIGNING_KEYS holds ${key}: a SHA-256 has 64 hex digits")
    endif()
    list(APPEND code_signing_keys ${key})
  endforeach()
endif()
list(REMOVE_DUPLICATES code_signing_keys)
list(LENGTH code_signing_keys CODE_SIGNING_KEY_COUNT)
set(CODE_SIGNING_KEY_BYTES "")
foreach(key IN LISTS code_signing_keys)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${key}")
  string(APPEND CODE_SIGNING_KEY_BYTES "    {${bytes}},\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/CodeSigningKeys.h.in
               ${CMAKE_BINARY_DIR}/generated/CodeSigningKeys.h @ONLY)
