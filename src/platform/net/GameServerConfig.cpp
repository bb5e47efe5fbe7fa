/*
 * Reads three lists; the reserved templates and replacing calls overwrite the defaults only when
 * their reader returns a value, while the member list is taken as returned. Error texts stay here
 * and the caller sees none.
 */
#include "platform/net/GameServerConfig.h"

#include "server/ServerData.h"

namespace bs::net {

server::ServerConfig GameServerConfig(const std::string& assetsDir) {
    server::ServerConfig config;
    std::string error;
    if (auto reserved = server::ReadReservedTemplates(assetsDir + "/server/reserved-templates.txt", error))
        config.reservedTemplates = std::move(*reserved);
    config.memberTemplates = server::ReadMemberTemplates(assetsDir + "/server/member-templates.txt", error);
    if (auto replacing = server::ReadReplacingCalls(assetsDir + "/server/replacing-calls.txt", error))
        config.replacingCalls = std::move(*replacing);
    return config;
}

}  // namespace bs::net
