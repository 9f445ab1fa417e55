#pragma once

#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Random.h"
#include "game/bullets/BulletTarget.h"

class EnemyHealth;

// Marks a spawn position of the enemy spawner.
class SpawnPoint : public fps::Component {
    FPS_TYPE(SpawnPoint, fps::Component)
public:
    float _visualisationRadius = 0.2f;
};

// Populates a level with enemies from templates at its spawn points, gives
// each the player and a patrol route, replaces the dead until the count is
// used up, and raises `DiedAllEnemies` when all of them are dead.
class EnemiesSpawner : public fps::Component {
    FPS_TYPE(EnemiesSpawner, fps::Component)
public:
    std::vector<fps::Ref<EnemyHealth>> _enemiesTemplates;
    bool _onSpawnStart = false;
    fps::Ref<fps::Transform> _playerTarget;
    int _enemiesCount = -1;
    std::vector<Point> _waypoinsList;
    std::vector<fps::Ref<SpawnPoint>> _spawnPoints;
    std::vector<fps::Ref<EnemyHealth>> _spawnedEnemies;
    bool _isSpawnedEnemies = false;
    bool _isKillAll = false;
    int _enemiesDied = 0;
    fps::EventList DiedAllEnemies;

    void Spawn();
    void SpawnEnemy(SpawnPoint& spawnPoint);
    void OnEnemyDied(EnemyHealth& enemyHealth);
    void KillAllEnemies();
    // What the soldiers aim at: the player's aim position when its settings
    // name one, else `_playerTarget` itself.
    fps::Transform* SoldiersTarget() const;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroyed() override;

private:
    // The route each template's copies patrol, chosen by the first wave.
    std::vector<int> routeOfTemplate_;
    struct Subscription {
        fps::Ref<EnemyHealth> enemy;
        fps::CallbackToken token;
    };
    std::vector<Subscription> subscriptions_;
};
