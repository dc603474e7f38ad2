#pragma once
#include "foundation/Keychain.h"
#include "foundation/Paths.h"
#include "support/AppHarness.h"
#include "support/MemoryCredentialBackend.h"

#include <QString>
#include <memory>

// The application launched against a cloud service's fake server, with an in-memory
// credential store; `docs` is the library folder.
template <class Server> class CloudAppTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        fnd::Keychain::setBackend(credentials);
        ASSERT_TRUE(server.start());
        launch();
        docs = fnd::Paths::documents();
    }

    std::shared_ptr<MemoryCredentialBackend> credentials = std::make_shared<MemoryCredentialBackend>();
    Server server;
    QString docs;
};
