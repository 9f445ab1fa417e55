/*
 * Fills a level with enemies copied from templates and keeps replacing the dead until a total is
 * reached. OnCreate collects the spawn points, Spawn places the first wave, and each copy's Died
 * event leads back to OnEnemyDied, which either raises DiedAllEnemies or spawns one more.
 * _spawnedEnemies grows with each tracked copy and is not reduced by deaths, so its size is the
 * number spawned so far, while _enemiesDied counts the losses. KillAllEnemies cuts this cycle
 * short.
 */
#include "enemyai/level/EnemiesSpawner.h"

#include "enemyai/controller/StateController.h"
#include "enemyai/health/EnemyHealth.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "fpskit/player/kx_PlayerSettings.h"

void SpawnPoint::Reflect(fps::TypeBuilder<SpawnPoint>& b) {
    b.Field("_visualisationRadius", &SpawnPoint::_visualisationRadius);
}

void EnemiesSpawner::Reflect(fps::TypeBuilder<EnemiesSpawner>& b) {
    b.Field("_enemiesTemplates", &EnemiesSpawner::_enemiesTemplates)
        .Field("_onSpawnStart", &EnemiesSpawner::_onSpawnStart)
        .Field("_playerTarget", &EnemiesSpawner::_playerTarget)
        .Field("_enemiesCount", &EnemiesSpawner::_enemiesCount)
        .Field("_waypoinsList", &EnemiesSpawner::_waypoinsList)
        .Field("DiedAllEnemies", &EnemiesSpawner::DiedAllEnemies)
        .Operation("Spawn", &EnemiesSpawner::Spawn)
        .Operation("KillAllEnemies", &EnemiesSpawner::KillAllEnemies)
        .Validate([](EnemiesSpawner& s, fps::LoadContext& ctx) {
            if (s._enemiesCount < -1)
                return ctx.FailAt(
                    "_enemiesCount",
                    "_enemiesCount is -1 (one per spawn point), 0 (endless) or a total");
            if (s._enemiesTemplates.empty())
                return ctx.FailAt("_enemiesTemplates",
                                  "a spawner needs at least one enemy template");
            return true;
        });
}

void EnemiesSpawner::OnCreate() {
    std::vector<SpawnPoint*> points;
    Owner().GetComponentsInChildren<SpawnPoint>(points, true);
    _spawnPoints.assign(points.begin(), points.end());
    _spawnedEnemies.clear();
    if (_spawnPoints.empty())
        fps::Log::Error("The enemy spawner " + Owner().Name() + " has no spawn points");
    // The -1 setting becomes a real total here, because Spawn and OnEnemyDied compare against the
    // count directly.
    if (_enemiesCount == -1) _enemiesCount = static_cast<int>(_spawnPoints.size());
}

void EnemiesSpawner::OnStart() {
    if (_onSpawnStart) Spawn();
}

void EnemiesSpawner::Spawn() {
    // A second call must not forget the deaths already counted.
    if (_isSpawnedEnemies) return;
    _isKillAll = false;
    _enemiesDied = 0;
    const int templates = static_cast<int>(_enemiesTemplates.size());
    const int routes = static_cast<int>(_waypoinsList.size());
    // A template keeps -1 when there are no routes. With as many routes as templates they pair up
    // by index; otherwise each template draws one at random, and all its copies share it.
    routeOfTemplate_.assign(templates, -1);
    if (routes > 0)
        for (int i = 0; i < templates; ++i)
            routeOfTemplate_[i] = routes == templates ? i : fps::Random::Range(0, routes);
    int n = _enemiesCount;
    const int points = static_cast<int>(_spawnPoints.size());
    // The first wave uses each point at most once: a count of 5 with 3 points starts 3 enemies and
    // leaves 2 for OnEnemyDied to add. A count of 0 fills all the points.
    if (n == 0 || n > points) n = points;
    for (int i = 0; i < n; ++i)
        if (SpawnPoint* p = _spawnPoints[i].Get()) SpawnEnemy(*p);
    _isSpawnedEnemies = true;
}

void EnemiesSpawner::SpawnEnemy(SpawnPoint& spawnPoint) {
    const int templates = static_cast<int>(_enemiesTemplates.size());
    if (templates == 0) return;
    int pick = fps::Random::Range(0, templates);
    EnemyHealth* original = _enemiesTemplates[pick].Get();
    if (!original) return;
    fps::World& world = GetWorld();
    fps::SceneObject& copy =
        world.Instantiate(original->Owner(), spawnPoint.GetTransform().Position(),
                          fps::Quaternion::Identity(), &spawnPoint.GetTransform());
    // The copy, not the template, takes the scene's target and route: a
    // template is an asset and must not hold a reference into one level.
    if (auto* c = copy.GetComponent<StateController>()) {
        c->aimTarget.Reset(SoldiersTarget());
        // A route of -1 leaves the copy's patrolWayPoints as they are.
        int route = pick < static_cast<int>(routeOfTemplate_.size()) ? routeOfTemplate_[pick] : -1;
        if (route >= 0) c->patrolWayPoints = _waypoinsList[route].list;
    }
    EnemyHealth* health = copy.GetComponent<EnemyHealth>();
    // A copy without EnemyHealth stays in the level but is neither tracked nor counted.
    if (!health) return;
    fps::CallbackToken token = health->Died.Subscribe([this](EnemyHealth& h) { OnEnemyDied(h); });
    // The token is kept with the enemy so that the handler can be removed on its death or when the
    // spawner goes.
    subscriptions_.push_back({fps::Ref<EnemyHealth>(health), token});
    _spawnedEnemies.emplace_back(health);
}

fps::Transform* EnemiesSpawner::SoldiersTarget() const {
    fps::Transform* player = _playerTarget.Get();
    if (!player) return nullptr;
    // The player's root stands at its feet, which any low cover hides: the
    // soldiers' sight and shots go to its body.
    if (auto* settings = player->Owner().GetComponent<kx_PlayerSettings>())
        if (fps::SceneObject* aim = settings->AimPositionReference.Get())
            return &aim->GetTransform();
    return player;
}

void EnemiesSpawner::OnEnemyDied(EnemyHealth& enemyHealth) {
    for (auto it = subscriptions_.begin(); it != subscriptions_.end(); ++it)
        if (it->enemy.Get() == &enemyHealth) {
            enemyHealth.Died.Unsubscribe(it->token);
            subscriptions_.erase(it);
            break;
        }
    // Deaths caused by KillAllEnemies are neither counted nor replaced, since that method sets the
    // total and raises the event itself.
    if (_isKillAll) return;
    _enemiesDied += 1;
    // With an endless count of 0 this cannot match, because the number of dead is already at least
    // 1.
    if (_enemiesDied == _enemiesCount) {
        DiedAllEnemies.Raise();
        return;
    }
    // With a count of 5 and 3 alive at first, the first two deaths bring in enemies 4 and 5. The
    // third finds 5 spawned and adds none, and the fifth raises the event above.
    if (static_cast<int>(_spawnedEnemies.size()) != _enemiesCount && !_spawnPoints.empty())
        if (SpawnPoint* p =
                _spawnPoints[fps::Random::Range(0, static_cast<int>(_spawnPoints.size()))].Get())
            SpawnEnemy(*p);
}

void EnemiesSpawner::KillAllEnemies() {
    // Must be set before the first Kill: a replacement spawned from a death handler would grow
    // _spawnedEnemies while the loop below walks it.
    _isKillAll = true;
    _enemiesDied = _enemiesCount;
    for (auto& e : _spawnedEnemies)
        if (EnemyHealth* h = e.Get(); h && !h->dead) h->Kill();
    DiedAllEnemies.Raise();
}

void EnemiesSpawner::OnDestroyed() {
    // The handlers capture this spawner, so an enemy that outlives it must not keep one.
    for (auto& s : subscriptions_)
        if (EnemyHealth* h = s.enemy.Get()) h->Died.Unsubscribe(s.token);
    subscriptions_.clear();
}
