#version 450 core
// Lights the G-buffer: the directional light with its shadow map, up to MAX_LIGHTS point
// lights, all ambient terms darkened by the blurred ambient occlusion. Writes the lit colour
// and, for the bloom, what is brighter than one.
// The depth test runs before the shader, so pixels it rejects write nothing to the bright box.
layout(early_fragment_tests) in;

layout(location = 0) out vec4 FragColor;
layout(location = 1) out vec4 BrightColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uPositions;
layout(binding = 1) uniform sampler2D uNormals;
layout(binding = 2) uniform sampler2D uAmbients;
layout(binding = 3) uniform sampler2D uDiffuses;
layout(binding = 4) uniform sampler2D uShadowMap;
layout(binding = 5) uniform sampler2D uSSAO;

struct DirectionalLight
{
    vec3 Direction; // view space, the way the light travels
    vec3 Ambient;
    vec3 Diffuse;
    vec3 Specular;
    mat4 Transform; // view space to the shadow map's clip space
};

struct PointLight
{
    vec3 Position; // view space
    vec3 Ambient;
    vec3 Diffuse;
    vec3 Specular;
};

const int MAX_LIGHTS = 10;

// The tile count across the frame, then one entry per 16 x 16 tile, row by row from the
// bottom: the tiles holding a pixel bright enough to bloom are marked, and the bloom blur
// draws only near them.
layout(std430, binding = 0) buffer BrightTiles
{
    int columns;
    int tiles[];
};

uniform DirectionalLight uDirectionalLight;
uniform int uNumLights;
uniform PointLight uLights[MAX_LIGHTS];

// The G-buffer is read at this pixel's own texel: a fetch returns exactly what filtering at
// the texel's centre would, without the filter's arithmetic.

// x to the 32nd, the shininess, for x in [0, 1]: five products by squaring in place of pow's
// logarithm and exponential.
float Shine(float x)
{
    x *= x;
    x *= x;
    x *= x;
    x *= x;
    return x * x;
}

// The fraction of the 3 x 3 shadow-map texels around the point's own texel that are nearer
// the light than the point. The nine are read as four 2 x 2 gathers: each gather at a texel
// corner returns the four texels around it.
float Shadow(vec3 position, vec3 normal, vec3 toLight, float bias)
{
    vec4 clip = uDirectionalLight.Transform * vec4(position, 1.0);
    vec3 projected = clip.xyz / clip.w * 0.5 + 0.5;
    if (projected.z > 1.0) return 0.0;
    // Steeper surfaces need more bias; the mesh's own bias scales it.
    float slope = 1.0 - max(dot(normal, toLight), 0.0);
    float offset = max(0.0004 * bias, 0.0002) * (1.0 + 4.0 * slope);
    vec4 reference = vec4(projected.z - offset);
    vec2 size = vec2(textureSize(uShadowMap, 0));
    vec2 corner = floor(projected.xy * size);
    // Gather order: (x0, y1), (x1, y1), (x1, y0), (x0, y0).
    vec4 low = textureGather(uShadowMap, corner / size);                       // columns -1, 0; rows -1, 0
    vec4 right = textureGather(uShadowMap, (corner + vec2(2.0, 0.0)) / size);  // columns 1, 2; rows -1, 0
    vec4 top = textureGather(uShadowMap, (corner + vec2(0.0, 2.0)) / size);    // columns -1, 0; rows 1, 2
    vec4 far = textureGather(uShadowMap, (corner + vec2(2.0, 2.0)) / size);    // columns 1, 2; rows 1, 2
    vec4 shaded = vec4(greaterThan(reference, low));
    float shadow = shaded.x + shaded.y + shaded.z + shaded.w;
    shaded = vec4(greaterThan(reference, vec4(right.x, right.w, top.z, top.w)));
    shadow += shaded.x + shaded.y + shaded.z + shaded.w;
    shadow += reference.x > far.w ? 1.0 : 0.0;
    return shadow / 9.0;
}

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 normalSample = texelFetch(uNormals, pixel, 0);
    if (normalSample.w == 0.0)
    {
        // No geometry here: the sky box fills it later.
        FragColor = vec4(0.0, 0.0, 0.0, 1.0);
        BrightColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec4 positionSample = texelFetch(uPositions, pixel, 0);
    vec3 position = positionSample.xyz;
    vec3 normal = normalize(normalSample.xyz);
    vec4 ambientSample = texelFetch(uAmbients, pixel, 0);
    vec3 albedo = texelFetch(uDiffuses, pixel, 0).rgb;
    vec3 ambientColour = ambientSample.rgb;
    float specularStrength = ambientSample.a;
    float occlusion = texelFetch(uSSAO, pixel, 0).r;
    vec3 toEye = normalize(-position);

    vec3 toSun = normalize(-uDirectionalLight.Direction);
    float sunLambert = max(dot(normal, toSun), 0.0);
    float sunSpecular = Shine(max(dot(normal, normalize(toSun + toEye)), 0.0));
    float lit = 1.0 - Shadow(position, normal, toSun, positionSample.w);
    vec3 colour = uDirectionalLight.Ambient * ambientColour * occlusion
                + lit * (uDirectionalLight.Diffuse * sunLambert * albedo + uDirectionalLight.Specular * sunSpecular * specularStrength);

    for (int i = 0; i < min(uNumLights, MAX_LIGHTS); ++i)
    {
        vec3 toLight = uLights[i].Position - position;
        float distance = length(toLight);
        toLight /= max(distance, 1e-4);
        float attenuation = 1.0 / (1.0 + 0.045 * distance + 0.0075 * distance * distance);
        float lambert = max(dot(normal, toLight), 0.0);
        float specular = Shine(max(dot(normal, normalize(toLight + toEye)), 0.0));
        colour += attenuation * (uLights[i].Ambient * ambientColour * occlusion + uLights[i].Diffuse * lambert * albedo
                                 + uLights[i].Specular * specular * specularStrength);
    }

    FragColor = vec4(colour, 1.0);
    float brightness = dot(colour, vec3(0.2126, 0.7152, 0.0722));
    BrightColor = brightness > 1.0 ? vec4(colour, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
    if (brightness > 1.0)
    {
        tiles[(pixel.y / 16) * columns + pixel.x / 16] = 1;
    }
}
