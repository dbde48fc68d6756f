#include "foundation/Locations.h"

#include "BuildConfig.h"

const std::wstring HomePageUrl = std::wstring(TARVEL_UPDATE_ORIGIN) + L"/Tarvel3/index.htm";
const std::wstring SiteURL = std::wstring(TARVEL_UPDATE_ORIGIN) + L"/Tarvel3/";
const std::wstring UpdateURL = std::wstring(TARVEL_UPDATE_ORIGIN) + L"/Tarvel3/Update/";
const std::wstring ContactMailLink = TARVEL_CONTACT_MAIL;
