#include "platform/interception/xtables_rules.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <libmnl/libmnl.h>
#include <linux/netfilter.h>
#include <linux/netfilter/nf_tables.h>
#include <linux/netfilter/nf_tables_compat.h>
#include <linux/netfilter/nfnetlink.h>
#include <linux/netfilter/xt_NFQUEUE.h>
#include <linux/netfilter/xt_bpf.h>
#include <netinet/in.h>

#include "platform/error/error.h"
#include "platform/interception/queue_choice.h"

namespace tavoro::platform {
namespace {

constexpr const char* tableName = "tavorovpn";

/// One nftables transaction: the kernel carries out all of its messages or none.
class Batch {
 public:
  Batch() {
    put(NFNL_MSG_BATCH_BEGIN, 0, AF_UNSPEC);
    end();
  }

  /// Begins a message to nftables, whose attributes follow.
  nlmsghdr& put(std::uint16_t type, std::uint16_t flags, std::uint8_t family) {
    const bool isControl = type == NFNL_MSG_BATCH_BEGIN || type == NFNL_MSG_BATCH_END;
    message_ = mnl_nlmsg_put_header(buffer_.data() + size_);
    message_->nlmsg_type = isControl ? type : (NFNL_SUBSYS_NFTABLES << 8) | type;
    message_->nlmsg_flags = NLM_F_REQUEST | flags;
    auto* header = static_cast<nfgenmsg*>(mnl_nlmsg_put_extra_header(message_, sizeof(nfgenmsg)));
    *header = {.nfgen_family = family,
               .version = NFNETLINK_V0,
               .res_id = htons(isControl ? NFNL_SUBSYS_NFTABLES : 0)};
    return *message_;
  }

  /// Ends the message that `put` began.
  void end() { size_ += NLMSG_ALIGN(message_->nlmsg_len); }

  /// The whole, which the socket numbers as it sends it.
  std::span<char> finish() {
    put(NFNL_MSG_BATCH_END, 0, AF_UNSPEC);
    end();
    return {buffer_.data(), size_};
  }

 private:
  std::vector<char> buffer_ = std::vector<char>(std::size_t{1} << 20);
  std::size_t size_ = 0;
  nlmsghdr* message_ = nullptr;
};

void putNumber(nlmsghdr& message, std::uint16_t type, std::uint32_t value) {
  mnl_attr_put_u32(&message, type, htonl(value));
}

/// The register that every rule here loads and compares.
constexpr std::uint32_t data = NFT_REG_1;

/// Writes a rule's expressions one after another.
class Rule {
 public:
  explicit Rule(nlmsghdr& message)
      : message_(message), list_(mnl_attr_nest_start(&message_, NFTA_RULE_EXPRESSIONS)) {}
  ~Rule() { mnl_attr_nest_end(&message_, list_); }
  Rule(const Rule&) = delete;
  Rule& operator=(const Rule&) = delete;

  Rule& load(std::uint32_t key) {
    return expression("meta", [&] {
      putNumber(message_, NFTA_META_KEY, key);
      putNumber(message_, NFTA_META_DREG, data);
    });
  }

  /// Compares what was loaded with `value`, given in the same byte order.
  template <class Value>
  Rule& compare(nft_cmp_ops operation, const Value& value) {
    return expression("cmp", [&] {
      putNumber(message_, NFTA_CMP_SREG, data);
      putNumber(message_, NFTA_CMP_OP, operation);
      putValue(NFTA_CMP_DATA, value);
    });
  }

  Rule& mask(std::uint32_t bits) {
    return expression("bitwise", [&] {
      putNumber(message_, NFTA_BITWISE_SREG, data);
      putNumber(message_, NFTA_BITWISE_DREG, data);
      putNumber(message_, NFTA_BITWISE_LEN, sizeof bits);
      putValue(NFTA_BITWISE_MASK, bits);
      putValue(NFTA_BITWISE_XOR, std::uint32_t{0});
    });
  }

  Rule& verdict(int code) {
    return expression("immediate", [&] {
      putNumber(message_, NFTA_IMMEDIATE_DREG, NFT_REG_VERDICT);
      nlattr* value = mnl_attr_nest_start(&message_, NFTA_IMMEDIATE_DATA);
      nlattr* verdict = mnl_attr_nest_start(&message_, NFTA_DATA_VERDICT);
      putNumber(message_, NFTA_VERDICT_CODE, static_cast<std::uint32_t>(code));
      mnl_attr_nest_end(&message_, verdict);
      mnl_attr_nest_end(&message_, value);
    });
  }

  Rule& setMark(Mark mark) {
    expression("immediate", [&] {
      putNumber(message_, NFTA_IMMEDIATE_DREG, data);
      putValue(NFTA_IMMEDIATE_DATA, std::to_underlying(mark));
    });
    return expression("meta", [&] {
      putNumber(message_, NFTA_META_KEY, NFT_META_MARK);
      putNumber(message_, NFTA_META_SREG, data);
    });
  }

  /// An xtables match, by name, revision and the options that it takes.
  template <class Options>
  Rule& match(const char* name, std::uint32_t revision, const Options& options) {
    return extension("match", {NFTA_MATCH_NAME, NFTA_MATCH_REV, NFTA_MATCH_INFO}, name, revision, options);
  }

  template <class Options>
  Rule& target(const char* name, std::uint32_t revision, const Options& options) {
    return extension("target", {NFTA_TARGET_NAME, NFTA_TARGET_REV, NFTA_TARGET_INFO}, name, revision,
                     options);
  }

 private:
  /// The types of an extension's name, revision and options.
  struct ExtensionAttributes {
    std::uint16_t name, revision, options;
  };

  template <class Options>
  Rule& extension(const char* kind, ExtensionAttributes types, const char* name, std::uint32_t revision,
                  const Options& options) {
    return expression(kind, [&] {
      mnl_attr_put_strz(&message_, types.name, name);
      putNumber(message_, types.revision, revision);
      mnl_attr_put(&message_, types.options, sizeof options, &options);
    });
  }

  template <class Write>
  Rule& expression(const char* name, const Write& write) {
    nlattr* element = mnl_attr_nest_start(&message_, NFTA_LIST_ELEM);
    mnl_attr_put_strz(&message_, NFTA_EXPR_NAME, name);
    nlattr* attributes = mnl_attr_nest_start(&message_, NFTA_EXPR_DATA);
    write();
    mnl_attr_nest_end(&message_, attributes);
    mnl_attr_nest_end(&message_, element);
    return *this;
  }

  template <class Value>
  void putValue(std::uint16_t type, const Value& value) {
    nlattr* nest = mnl_attr_nest_start(&message_, type);
    mnl_attr_put(&message_, NFTA_DATA_VALUE, sizeof value, &value);
    mnl_attr_nest_end(&message_, nest);
  }

  nlmsghdr& message_;
  nlattr* list_;
};

struct Chain {
  const char* name;
  int priority;
};
/// After the machine's own filter, as iptables' table "security" is; and before everything, as its "raw".
constexpr Chain queueChain{"queue", 150};
constexpr Chain routeChain{"routes", -300};

void putTable(Batch& batch, std::uint8_t family) {
  mnl_attr_put_strz(&batch.put(NFT_MSG_NEWTABLE, NLM_F_CREATE | NLM_F_ACK, family), NFTA_TABLE_NAME,
                    tableName);
  batch.end();
}

void putChain(Batch& batch, std::uint8_t family, const Chain& chain) {
  nlmsghdr& message = batch.put(NFT_MSG_NEWCHAIN, NLM_F_CREATE | NLM_F_ACK, family);
  mnl_attr_put_strz(&message, NFTA_CHAIN_TABLE, tableName);
  mnl_attr_put_strz(&message, NFTA_CHAIN_NAME, chain.name);
  mnl_attr_put_strz(&message, NFTA_CHAIN_TYPE, "filter");
  nlattr* hook = mnl_attr_nest_start(&message, NFTA_CHAIN_HOOK);
  putNumber(message, NFTA_HOOK_HOOKNUM, NF_INET_LOCAL_OUT);
  putNumber(message, NFTA_HOOK_PRIORITY, static_cast<std::uint32_t>(chain.priority));
  mnl_attr_nest_end(&message, hook);
  batch.end();
}

/// Appends to `chain` a rule whose expressions `write` gives.
template <class Write>
void putRule(Batch& batch, std::uint8_t family, const Chain& chain, const Write& write) {
  nlmsghdr& message = batch.put(NFT_MSG_NEWRULE, NLM_F_CREATE | NLM_F_APPEND | NLM_F_ACK, family);
  mnl_attr_put_strz(&message, NFTA_RULE_TABLE, tableName);
  mnl_attr_put_strz(&message, NFTA_RULE_CHAIN, chain.name);
  {
    Rule rule(message);
    write(rule);
  }
  batch.end();
}

void putFamily(Batch& batch, std::uint8_t family, const XtablesSettings& settings) {
  putTable(batch, family);
  putChain(batch, family, queueChain);
  // Only what `choose` has marked for a worker goes any further.
  putRule(batch, family, queueChain, [](Rule& rule) {
    rule.load(NFT_META_MARK).mask(judgeMask).compare(NFT_CMP_NEQ, std::to_underlying(Mark::judge));
    rule.verdict(NFT_RETURN);
  });
  constexpr std::pair<std::uint8_t, std::uint16_t> queues[] = {{IPPROTO_TCP, firstTCPQueue},
                                                               {IPPROTO_UDP, firstUDPQueue}};
  for (unsigned worker = 0; worker < settings.workerCount; ++worker) {
    for (const auto& [protocol, firstQueue] : queues) {
      putRule(batch, family, queueChain, [&](Rule& rule) {
        rule.load(NFT_META_MARK).compare(NFT_CMP_EQ, std::to_underlying(Mark::judge) + worker);
        rule.load(NFT_META_L4PROTO).compare(NFT_CMP_EQ, protocol);
        const xt_NFQ_info_v3 options{.queuenum = static_cast<std::uint16_t>(firstQueue + worker),
                                     .queues_total = 1,
                                     .flags = NFQ_FLAG_BYPASS};
        rule.target("NFQUEUE", 3, options);
      });
    }
  }
  // Without the BPF match, every datagram comes by the queue.
  if (settings.filters.empty()) return;
  putChain(batch, family, routeChain);
  putRule(batch, family, routeChain, [](Rule& rule) {
    rule.load(NFT_META_L4PROTO).compare(NFT_CMP_NEQ, std::uint8_t{IPPROTO_UDP}).verdict(NFT_RETURN);
  });
  // Once a rule has marked a datagram, the next ones pass it by, as they do our own.
  for (const RouteFilter& filter : settings.filters) {
    putRule(batch, family, routeChain, [&](Rule& rule) {
      rule.load(NFT_META_MARK).compare(NFT_CMP_EQ, std::uint32_t{0});
      xt_bpf_info_v1 options{.mode = XT_BPF_MODE_FD_ELF};
      options.fd = filter.program;
      rule.match("bpf", 1, options).setMark(filter.mark);
    });
  }
}

}  // namespace

void installXtablesRules(NetlinkSocket& kernel, const XtablesSettings& settings) {
  Batch batch;
  putFamily(batch, NFPROTO_IPV4, settings);
  if (settings.hasIPv6) putFamily(batch, NFPROTO_IPV6, settings);
  const Result<> outcome = kernel.performAll(batch.finish());
  if (!outcome)
    throw Error::posix(static_cast<int>(outcome.error().code()), "Adding the firewall's queue rules");
}

void deleteOwnTable(NetlinkSocket& kernel, std::uint8_t family) {
  Batch batch;
  mnl_attr_put_strz(&batch.put(NFT_MSG_DELTABLE, NLM_F_ACK, family), NFTA_TABLE_NAME, tableName);
  batch.end();
  const Result<> outcome = kernel.performAll(batch.finish());
  if (!outcome && !outcome.error().isPosix(ENOENT))
    throw Error::posix(static_cast<int>(outcome.error().code()), "Removing a firewall table");
}

}  // namespace tavoro::platform
