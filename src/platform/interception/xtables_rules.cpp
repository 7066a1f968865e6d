#include "platform/interception/xtables_rules.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>

#include <libnftnl/batch.h>
#include <libnftnl/chain.h>
#include <libnftnl/common.h>
#include <libnftnl/expr.h>
#include <libnftnl/rule.h>
#include <libnftnl/table.h>
#include <linux/in.h>
#include <linux/netfilter.h>
#include <linux/netfilter/nf_tables.h>
#include <linux/netfilter/xt_NFQUEUE.h>
#include <linux/netfilter/xt_bpf.h>
#include <sys/uio.h>

#include "platform/error/error.h"
#include "platform/interception/queue_choice.h"

namespace tavoro::platform {
namespace {

constexpr const char* tableName = "tavorovpn";

template <class Object, auto free>
using Owned = std::unique_ptr<Object, decltype([](Object* object) { free(object); })>;

/// What libnftnl or `malloc` gives, which is null when memory runs out.
template <class Object>
Object* checked(Object* object) {
  if (object == nullptr) throw std::bad_alloc();
  return object;
}

/// One nftables transaction: the kernel carries out all of its messages or none.
class Batch {
 public:
  Batch() {
    nftnl_batch_begin(buffer(), 0);
    next();
  }

  /// Appends a message about `object`, which `build` writes. Each asks for an acknowledgement.
  template <class Object, class Build>
  void put(std::uint16_t type, std::uint16_t flags, std::uint8_t family, Object* object, Build build) {
    build(nftnl_nlmsg_build_hdr(buffer(), type, family, flags | NLM_F_ACK, 0), object);
    next();
  }

  /// The whole, which the socket numbers as it sends it.
  std::span<char> finish() {
    nftnl_batch_end(buffer(), 0);
    next();
    // The socket sends it in one piece, and the rules of `mostWorkers` fill about a quarter of a page.
    if (nftnl_batch_iovec_len(batch_.get()) != 1)
      throw Error::posix(EMSGSIZE, "Writing the firewall's rules");
    iovec page{};
    nftnl_batch_iovec(batch_.get(), &page, 1);
    return {static_cast<char*>(page.iov_base), page.iov_len};
  }

 private:
  /// Past a page lies room for the message that crosses its end.
  static constexpr std::uint32_t pageSize = std::uint32_t{1} << 20, largestMessage = std::uint32_t{1} << 16;

  char* buffer() { return static_cast<char*>(nftnl_batch_buffer(batch_.get())); }

  void next() {
    if (nftnl_batch_update(batch_.get()) < 0) throw std::bad_alloc();
  }

  Owned<nftnl_batch, nftnl_batch_free> batch_{checked(nftnl_batch_alloc(pageSize, largestMessage))};
};

struct Chain {
  const char* name;
  int priority;
};
/// After the machine's own filter, as iptables' table "security" is; and before everything, as its "raw".
constexpr Chain queueChain{"queue", 150};
constexpr Chain routeChain{"routes", -300};

/// The register that every rule here loads and compares.
constexpr std::uint32_t data = NFT_REG_1;

/// Builds a rule of `chain`, expression by expression.
class Rule {
 public:
  explicit Rule(const Chain& chain) {
    nftnl_rule_set_str(rule_.get(), NFTNL_RULE_TABLE, tableName);
    nftnl_rule_set_str(rule_.get(), NFTNL_RULE_CHAIN, chain.name);
  }

  Rule& load(std::uint32_t key) {
    add("meta", {{NFTNL_EXPR_META_KEY, key}, {NFTNL_EXPR_META_DREG, data}});
    return *this;
  }

  /// Compares what was loaded with `value`, given in the same byte order.
  template <class Value>
  Rule& compare(nft_cmp_ops operation, const Value& value) {
    nftnl_expr_set(add("cmp", {{NFTNL_EXPR_CMP_SREG, data}, {NFTNL_EXPR_CMP_OP, operation}}),
                   NFTNL_EXPR_CMP_DATA, &value, sizeof value);
    return *this;
  }

  Rule& mask(std::uint32_t bits) {
    constexpr std::uint32_t none = 0;
    nftnl_expr* bitwise = add("bitwise", {{NFTNL_EXPR_BITWISE_SREG, data},
                                          {NFTNL_EXPR_BITWISE_DREG, data},
                                          {NFTNL_EXPR_BITWISE_LEN, sizeof bits}});
    nftnl_expr_set(bitwise, NFTNL_EXPR_BITWISE_MASK, &bits, sizeof bits);
    nftnl_expr_set(bitwise, NFTNL_EXPR_BITWISE_XOR, &none, sizeof none);
    return *this;
  }

  Rule& verdict(int code) {
    add("immediate", {{NFTNL_EXPR_IMM_DREG, NFT_REG_VERDICT}, {NFTNL_EXPR_IMM_VERDICT, code}});
    return *this;
  }

  Rule& setMark(Mark mark) {
    const std::uint32_t value = std::to_underlying(mark);
    nftnl_expr_set(add("immediate", {{NFTNL_EXPR_IMM_DREG, data}}), NFTNL_EXPR_IMM_DATA, &value,
                   sizeof value);
    add("meta", {{NFTNL_EXPR_META_KEY, NFT_META_MARK}, {NFTNL_EXPR_META_SREG, data}});
    return *this;
  }

  /// An xtables match, by name, revision and the options that it takes.
  template <class Options>
  Rule& match(const char* name, std::uint32_t revision, const Options& options) {
    nftnl_expr* match = add("match", {{NFTNL_EXPR_MT_REV, revision}});
    nftnl_expr_set_str(match, NFTNL_EXPR_MT_NAME, name);
    setOptions(match, NFTNL_EXPR_MT_INFO, options);
    return *this;
  }

  template <class Options>
  Rule& target(const char* name, std::uint32_t revision, const Options& options) {
    nftnl_expr* target = add("target", {{NFTNL_EXPR_TG_REV, revision}});
    nftnl_expr_set_str(target, NFTNL_EXPR_TG_NAME, name);
    setOptions(target, NFTNL_EXPR_TG_INFO, options);
    return *this;
  }

  nftnl_rule* get() const { return rule_.get(); }

 private:
  /// An xtables extension's options, which it takes from memory that it then frees.
  template <class Options>
  static void setOptions(nftnl_expr* extension, std::uint16_t type, const Options& options) {
    void* copy = std::memcpy(checked(std::malloc(sizeof options)), &options, sizeof options);
    nftnl_expr_set(extension, type, copy, sizeof options);
  }

  /// Appends an expression, which the rule owns, with these numbers in host byte order.
  nftnl_expr* add(const char* name, std::initializer_list<std::pair<std::uint16_t, std::uint32_t>> numbers) {
    nftnl_expr* expression = checked(nftnl_expr_alloc(name));
    nftnl_rule_add_expr(rule_.get(), expression);
    for (const auto& [type, value] : numbers) nftnl_expr_set_u32(expression, type, value);
    return expression;
  }

  Owned<nftnl_rule, nftnl_rule_free> rule_{checked(nftnl_rule_alloc())};
};

void putTable(Batch& batch, std::uint16_t type, std::uint16_t flags, std::uint8_t family) {
  const Owned<nftnl_table, nftnl_table_free> table(checked(nftnl_table_alloc()));
  nftnl_table_set_str(table.get(), NFTNL_TABLE_NAME, tableName);
  batch.put(type, flags, family, table.get(), nftnl_table_nlmsg_build_payload);
}

void putChain(Batch& batch, std::uint8_t family, const Chain& chain) {
  const Owned<nftnl_chain, nftnl_chain_free> object(checked(nftnl_chain_alloc()));
  nftnl_chain_set_str(object.get(), NFTNL_CHAIN_TABLE, tableName);
  nftnl_chain_set_str(object.get(), NFTNL_CHAIN_NAME, chain.name);
  nftnl_chain_set_str(object.get(), NFTNL_CHAIN_TYPE, "filter");
  nftnl_chain_set_u32(object.get(), NFTNL_CHAIN_HOOKNUM, NF_INET_LOCAL_OUT);
  nftnl_chain_set_s32(object.get(), NFTNL_CHAIN_PRIO, chain.priority);
  batch.put(NFT_MSG_NEWCHAIN, NLM_F_CREATE, family, object.get(), nftnl_chain_nlmsg_build_payload);
}

/// Appends `rule` to its chain.
void putRule(Batch& batch, std::uint8_t family, const Rule& rule) {
  batch.put(NFT_MSG_NEWRULE, NLM_F_CREATE | NLM_F_APPEND, family, rule.get(), nftnl_rule_nlmsg_build_payload);
}

void putFamily(Batch& batch, std::uint8_t family, const XtablesSettings& settings) {
  putTable(batch, NFT_MSG_NEWTABLE, NLM_F_CREATE, family);
  putChain(batch, family, queueChain);
  // Only what `choose` has marked for a worker goes any further.
  putRule(batch, family,
          Rule(queueChain)
              .load(NFT_META_MARK)
              .mask(judgeMask)
              .compare(NFT_CMP_NEQ, std::to_underlying(Mark::judge))
              .verdict(NFT_RETURN));
  constexpr std::pair<std::uint8_t, std::uint16_t> queues[] = {{IPPROTO_TCP, firstTCPQueue},
                                                               {IPPROTO_UDP, firstUDPQueue}};
  for (unsigned worker = 0; worker < settings.workerCount; ++worker) {
    for (const auto& [protocol, firstQueue] : queues) {
      const xt_NFQ_info_v3 options{.queuenum = static_cast<std::uint16_t>(firstQueue + worker),
                                   .queues_total = 1,
                                   .flags = NFQ_FLAG_BYPASS};
      putRule(batch, family,
              Rule(queueChain)
                  .load(NFT_META_MARK)
                  .compare(NFT_CMP_EQ, std::to_underlying(Mark::judge) + worker)
                  .load(NFT_META_L4PROTO)
                  .compare(NFT_CMP_EQ, protocol)
                  .target("NFQUEUE", 3, options));
    }
  }
  // Without the BPF match, every datagram comes by the queue.
  if (settings.filters.empty()) return;
  putChain(batch, family, routeChain);
  putRule(batch, family,
          Rule(routeChain)
              .load(NFT_META_L4PROTO)
              .compare(NFT_CMP_NEQ, std::uint8_t{IPPROTO_UDP})
              .verdict(NFT_RETURN));
  // Once a rule has marked a datagram, the next ones pass it by, as they do our own.
  for (const RouteFilter& filter : settings.filters) {
    xt_bpf_info_v1 options{.mode = XT_BPF_MODE_FD_ELF};
    options.fd = filter.program;
    putRule(batch, family,
            Rule(routeChain)
                .load(NFT_META_MARK)
                .compare(NFT_CMP_EQ, std::uint32_t{0})
                .match("bpf", 1, options)
                .setMark(filter.mark));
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
  putTable(batch, NFT_MSG_DELTABLE, 0, family);
  const Result<> outcome = kernel.performAll(batch.finish());
  if (!outcome && !outcome.error().isPosix(ENOENT))
    throw Error::posix(static_cast<int>(outcome.error().code()), "Removing a firewall table");
}

}  // namespace tavoro::platform
