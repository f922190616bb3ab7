#version 450 core
layout(location = 0) out vec4 FragColor;
layout(location = 1) out vec4 BrightColor;

in vec3 vDirection;

layout(binding = 0) uniform samplerCube uSkybox;

void main()
{
    FragColor = vec4(texture(uSkybox, vDirection).rgb, 1.0);
    BrightColor = vec4(0.0, 0.0, 0.0, 1.0);
}
